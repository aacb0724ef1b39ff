// Wall-clock texts of the clock service and the --time option.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace pf {

// "YYYY-MM-DD HH:MM:SS" as a local calendar time; nullopt when malformed
// or not a real date and time.
std::optional<std::tm> parse_fixed_time(std::string_view text);
// t moved on by whole seconds (days and months roll over).
std::tm add_seconds(const std::tm& t, long long seconds);
std::tm local_now();
std::string format_time_of_day(const std::tm& t);  // "HH:MM:SS"
std::string format_date(const std::tm& t);         // "YYYY-MM-DD"

// The time of day and the date of a machine's clock: the host's, or with
// --time the fixed moment run on by the machine's own seconds, so every
// run of a script shows the same clock.
class WallClock : public Clock {
 public:
  explicit WallClock(std::optional<std::tm> fixed) : fixed_(fixed) {}
  std::string time_of_day() final { return format_time_of_day(now_tm()); }
  std::string date() final { return format_date(now_tm()); }

 protected:
  // Whole seconds the machine has run, by its own time.
  virtual long long seconds_run() = 0;

 private:
  std::tm now_tm() { return fixed_ ? add_seconds(*fixed_, seconds_run()) : local_now(); }
  std::optional<std::tm> fixed_;
};

}  // namespace pf
