#include "platform/event_keyboard.h"

#include "platform/close_request.h"
#include "platform/keyboard_names.h"

namespace pf {

void EventKeyboard::on_key(const std::string& k) {
  key_arrived();
  if (armed_) {
    if (auto t = trap_of(k)) {
      trap_ = *t;
      return;
    }
  }
  if (queue_.size() < kTypeAhead) queue_.push_back(k);
}

std::string EventKeyboard::read() {
  check_close();
  pump();
  check_close();
  if (queue_.empty()) return "";
  std::string k = queue_.front();
  queue_.pop_front();
  note_key_taken();
  return k;
}

bool EventKeyboard::key_waiting() {
  pump();
  return !queue_.empty();
}

void EventKeyboard::arm_traps(bool on) {
  armed_ = on;
  trap_.reset();
}

std::optional<Trap> EventKeyboard::take_trap() {
  pump();
  auto t = trap_;
  trap_.reset();
  return t;
}

Composition EventKeyboard::composition() {
  pump();
  return composition_;
}

}  // namespace pf
