// The key traps of a playback run. While a run sounds the score, ESC, the
// blank key and RETURN do not reach the keyboard's reads: each one only
// leaves a request that the run looks at between its play strings.
#pragma once

#include <optional>

#include "platform/platform.h"

namespace zef {

// Arms the traps for as long as it lives, so that they are removed however
// the run ends.
class RunTraps {
 public:
  explicit RunTraps(pf::Keyboard& keys) : keys_(keys) { keys_.arm_traps(true); }
  ~RunTraps() { keys_.arm_traps(false); }
  RunTraps(const RunTraps&) = delete;
  RunTraps& operator=(const RunTraps&) = delete;

  // The request left since the last look. The request is a single value:
  // of several keys that fired in between, the last one counts.
  std::optional<pf::Trap> take() {
    std::optional<pf::Trap> latest;
    while (auto t = keys_.take_trap()) latest = t;
    return latest;
  }

 private:
  pf::Keyboard& keys_;
};

}  // namespace zef
