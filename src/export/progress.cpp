/*
 * Renders progress as one terminal line that overwrites itself: update reduces the counts to a
 * whole percentage, draws when it changes, and open_line_ records whether a newline is still owed.
 */
#include "export/progress.h"

#include <algorithm>

namespace zef {

namespace {

int percent_of(int64_t done, int64_t total) {
  // An empty total counts as finished, which also avoids dividing by zero.
  if (total <= 0 || done >= total) return 100;
  if (done <= 0) return 0;
  return static_cast<int>(done * 100 / total);  // never 100 before the end
}

}  // namespace

std::string progress_line(std::string_view label, int64_t done, int64_t total, int width) {
  width = std::max(width, 1);
  int filled = width;
  // Rounds down: 1 of 3 at width 40 fills 13 cells.
  if (total > 0 && done < total) filled = static_cast<int>(std::max<int64_t>(done, 0) * width / total);
  char pct[8];
  std::snprintf(pct, sizeof pct, "%3d%%", percent_of(done, total));
  std::string line = "\r";
  line += label;
  line += " [";
  line.append(static_cast<size_t>(filled), '#');
  line.append(static_cast<size_t>(width - filled), '.');
  line += "] ";
  line += pct;
  return line;
}

void TerminalProgress::end_line() {
  if (open_line_) std::fputc('\n', to_);
  // Makes a repeated call, such as the destructor's, print nothing.
  open_line_ = false;
}

void TerminalProgress::update(int64_t done, int64_t total) {
  if (!shown_) return;
  const int p = percent_of(done, total);
  // last_percent_ starts at -1, so a first 0% is drawn.
  if (p == last_percent_) return;
  last_percent_ = p;
  const std::string line = progress_line(label_, done, total, 40);
  std::fputs(line.c_str(), to_);
  std::fflush(to_);
  open_line_ = true;
  if (p == 100) {
    std::fputc('\n', to_);
    open_line_ = false;
  }
}

}  // namespace zef
