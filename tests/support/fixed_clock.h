// A clock that always tells the same moment, for the texts that carry the
// date and the time of day; it never waits.
#pragma once

#include <string>

#include "platform/platform.h"

namespace test_support {

class FixedClock : public pf::Clock {
 public:
  std::string time_of_day() override { return "09:15:30"; }
  std::string date() override { return "1992-07-04"; }
  void pause(double) override {}
  void delay_ms(int) override {}
};

}  // namespace test_support
