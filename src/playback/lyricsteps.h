// The two small steps that join the lyric table to the music while it
// plays: the display step shows each lyric entry in the lyric frame when
// the test play reaches its anchor, and the stamp step gives the next line
// of the lyrics file the bar and position the lyric timing run has reached.
#pragma once

#include <string>
#include <string_view>

#include "files/tables.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace zef {

// Lyric entries are CHR 34 + text + anchor; the anchor is the bar
// left-aligned in 3 columns and the position left-aligned in 2.
constexpr int kAnchorLength = 5;
// The lyric frame of the test-play dialog: row 22, 37 columns from column 21.
constexpr int kLyricRow = 22, kLyricColumn = 21, kLyricWidth = 37;

struct LyricAnchor {
  int bar = 0, position = 0;
  bool operator==(const LyricAnchor&) const = default;
};
// The anchor of an entry; an empty entry gives bar 0, position 0, which
// never comes due.
LyricAnchor anchor_of(std::string_view entry);
std::string anchor_text(int bar, int position);

// How an entry is shown: its text without the quote, the display control
// and the anchor, and the colours its control digits give.
struct LyricLook {
  std::string text;
  int colour = 7;           // 0-7, or 16-23 for the emphasised variant
  int background = 0;
  bool reversed = false;
};
LyricLook look_of(std::string_view entry);

// Kept between the calls of one test play.
struct LyricDisplay {
  int pointer = 0;  // the entry shown next
  LyricAnchor next;  // when it is due
};
enum class DisplayCall { Start = 0, Step = 1 };
void lyric_display_step(pf::Screen& screen, const FileTables& tables, LyricDisplay& state,
                        int bar, int position, int first_bar, DisplayCall call);

// Kept from start stamping to the end of one lyric timing run.
struct StampState {
  pf::LineReader file;
  bool file_open = false;
  bool utf8 = false;    // the file is UTF-8: each line is turned into Shift-JIS
  std::string pending;  // read ahead, not yet stamped
  int index = 1;        // the lyric table entry filled next
};
// The next line of the open lyrics file, "" at its end.
std::string next_lyric_line(StampState& stamp);

// RETURN stamps the pending line; the blank key stamps "$00", the entry
// that clears the lyric frame at that moment.
enum class StampCall { Line = 1, Blank = 2 };
// The centring rule: 35 columns, the "$" control kept in front.
std::string centred(std::string_view line);
// Returns false (and beeps) when the lyric table is already full for this
// run: the table keeps its entries and the pending line stays pending.
bool lyric_stamp_step(pf::Platform& p, FileTables& tables, StampState& stamp, int bar,
                      int position, StampCall call, const std::string& centring);

}  // namespace zef
