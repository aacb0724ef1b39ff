#include "platform/platform.h"

#include <chrono>

namespace pf {

int64_t Clock::steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Platform::wait_key() {
  for (;;) {
    std::string k = keys->read();
    if (!k.empty()) return k;
    idle();
  }
}

}  // namespace pf
