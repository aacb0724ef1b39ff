// A keyboard standing in front of another one: it hands every call on, so
// that a wrapper overrides only the calls it adds something to. Wrappers
// that forwarded each call by hand forgot one now and then (text input
// stayed off in the window), and every new call of Keyboard had to be
// added to each of them. A new virtual of Keyboard is forwarded here.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace pf {

class ForwardingKeyboard : public Keyboard {
 public:
  explicit ForwardingKeyboard(Keyboard& inner) : inner_(&inner) {}

  std::string read() override { return inner_->read(); }
  bool key_waiting() override { return inner_->key_waiting(); }
  void arm_traps(bool on) override { inner_->arm_traps(on); }
  std::optional<Trap> take_trap() override { return inner_->take_trap(); }
  // Kept on this side as well, so that text_input_on() answers for the
  // wrapper the way it does for the keyboard behind it.
  void text_input(bool on) override {
    Keyboard::text_input(on);
    inner_->text_input(on);
  }
  void text_spot(int row, int column) override { inner_->text_spot(row, column); }
  Composition composition() override { return inner_->composition(); }

  Keyboard& inner() const { return *inner_; }

 protected:
  // For a wrapper made before the keyboard it stands in front of (a test
  // rig's member); it forwards nothing until forward_to names that one.
  ForwardingKeyboard() = default;
  void forward_to(Keyboard& inner) { inner_ = &inner; }

 private:
  Keyboard* inner_ = nullptr;
};

}  // namespace pf
