// Snapshot files are the headless harness's, on the desktop: the browser
// build has no PNG writer, and a page shows its screen on the canvas.
#include <stdexcept>

#include "platform/backend.h"

namespace pf {

void write_snapshot(const Screen&, const std::string&, const std::string& name) {
  throw std::runtime_error("no snapshot " + name + " in the browser: snapshots are the desktop harness's");
}

}  // namespace pf
