// The progress bar of a long export on the terminal (standard error).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace zef {

// "\r" + label + " [####......]  40%": a bar of `width` cells, each filled
// when its share is done; 100% only when done reaches total.
std::string progress_line(std::string_view label, int64_t done, int64_t total, int width);

// Draws progress_line on `to`, redrawn only when the percentage changes,
// and ends the line when finished. Silent when not `shown`.
class TerminalProgress {
 public:
  TerminalProgress(std::FILE* to, std::string label, bool shown)
      : to_(to), label_(std::move(label)), shown_(shown) {}
  ~TerminalProgress() { end_line(); }
  void update(int64_t done, int64_t total);
  // Ends a line left open (before a message of its own is printed).
  void end_line();

 private:
  std::FILE* to_;
  std::string label_;
  bool shown_;
  int last_percent_ = -1;
  bool open_line_ = false;
};

// A score is long when its sound lasts more than this: shorter exports
// finish before a bar would be worth reading.
constexpr int64_t kLongScoreSamples = 48000 * 20;

}  // namespace zef
