#include "platform/platform.h"

namespace pf {

std::string Platform::wait_key() {
  for (;;) {
    std::string k = keys->read();
    if (!k.empty()) return k;
    idle();
  }
}

}  // namespace pf
