/*
 * Provides the default steady clock and the two loops that wait for a key by polling the keyboard
 * and idling between polls.
 */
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

std::string Platform::wait_text_key(Composition& shown) {
  for (;;) {
    // Keys come first, so a waiting key wins over a changed composition.
    std::string k = keys->read();
    if (!k.empty()) return k;
    if (Composition now = keys->composition(); now != shown) {
      shown = std::move(now);
      return "";
    }
    idle();
  }
}

}  // namespace pf
