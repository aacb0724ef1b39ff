// The keyboard of a backend that receives key events (the window, the
// page): the events' key strings wait in a type-ahead queue, as on the
// machine, and while a playback run has its traps armed, ESC, blank and
// RETURN become trap requests instead. A backend says only how it looks for
// new events and what a key cuts short.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace pf {

class EventKeyboard : public Keyboard {
 public:
  std::string read() override;
  bool key_waiting() override;
  void arm_traps(bool on) override;
  std::optional<Trap> take_trap() override;
  Composition composition() override;

  // From the backend's events.
  void on_key(const std::string& k);
  void on_composition(Composition c) { composition_ = std::move(c); }
  bool trap_pending() const { return trap_.has_value(); }
  bool empty() const { return queue_.empty(); }

 protected:
  // Takes in the events that have come since the last look.
  virtual void pump() = 0;
  // A key came: what it cuts short (a note preview).
  virtual void key_arrived() {}
  // Leaving a text field ends whatever the input method was composing.
  void end_composition() { composition_ = {}; }

 private:
  static constexpr size_t kTypeAhead = 64;
  std::deque<std::string> queue_;
  bool armed_ = false;
  std::optional<Trap> trap_;
  Composition composition_;
};

}  // namespace pf
