// A sound service that looks at the screen each time a play string is
// sounded, then hands the string on to the machine's own sound service.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zef::testing {

class WatchedSound : public pf::Sound {
 public:
  WatchedSound(pf::Platform& p, std::function<void(std::string_view)> on_play)
      : platform_(p), inner_(*p.sound), on_play_(std::move(on_play)) {
    platform_.sound = this;
  }
  ~WatchedSound() override { platform_.sound = &inner_; }
  void beep() override { inner_.beep(); }
  void play(std::string_view mml) override {
    on_play_(mml);
    inner_.play(mml);
  }
  void stop() override { inner_.stop(); }

 private:
  pf::Platform& platform_;
  pf::Sound& inner_;
  std::function<void(std::string_view)> on_play_;
};

}  // namespace zef::testing
