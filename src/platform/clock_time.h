// Wall-clock texts of the clock service and the --time option.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// "YYYY-MM-DD HH:MM:SS" as a local calendar time; nullopt when malformed
// or not a real date and time.
std::optional<std::tm> parse_fixed_time(std::string_view text);
// t moved on by whole seconds (days and months roll over).
std::tm add_seconds(const std::tm& t, long long seconds);
std::tm local_now();
std::string format_time_of_day(const std::tm& t);  // "HH:MM:SS"
std::string format_date(const std::tm& t);         // "YYYY-MM-DD"

}  // namespace pf
