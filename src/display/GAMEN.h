// Drawing the editing screen: staff, bar notes, time-signature label, bar
// position bar, track marker, frames and label boxes, status fields and the
// message area.
#pragma once

#include <string>
#include <string_view>

#include "core/workspace.h"

namespace zef {

inline int slot_x(int slot) { return 16 * slot + 72; }
inline int position_y(int position) { return 200 - 8 * position; }
int fold_for_display(int position);

void draw_frame(pf::Screen& s, int r1, int c1, int r2, int c2, int fill, int frame);
void draw_label_box(pf::Screen& s, int row, int col, std::string_view text, int fill,
                    int frame, int text_colour);

void draw_staff(pf::Screen& s, float beats, int track_colour);
void draw_bar_notes(Workspace& ws, int track, int track_colour);
void show_time_signature(Workspace& ws);  // also sets ws.ed.beats
void draw_bar_position_bar(Workspace& ws, int track_colour);
void draw_track_marker(pf::Screen& s, int track_colour);

// Status fields of rows 1 and 24 and the octave-shift indicator; first sets
// the current tempo from track 1's tempo cell of the current bar.
void show_status(Workspace& ws);

// Message area: rows 20-22 from column 5.
void clear_message_area(pf::Screen& s);
void show_heading(pf::Screen& s, std::string_view sjis_text);

}  // namespace zef
