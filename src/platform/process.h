// Outside programs, started without a shell: argv[0] is looked up on PATH
// and every argument reaches the program exactly as given, blanks and shell
// signs included.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pf {

class HostProcess : public Process {
 public:
  // `while_waiting` runs every few milliseconds until the program ends
  // (a window keeps answering its desktop meanwhile).
  explicit HostProcess(std::function<void()> while_waiting = {}) : while_waiting_(std::move(while_waiting)) {}
  int run(const std::vector<std::string>& argv) override;

 private:
  std::function<void()> while_waiting_;
};

}  // namespace pf
