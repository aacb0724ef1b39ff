// Note glyphs: a filled head, or a sharp, flat or natural sign drawn in its
// place, with small triangles at the staff's top or bottom edge for notes
// folded in by octaves. The edit cursor is drawn with the same glyphs.
#include <string>

#include "display/GAMEN.h"

namespace zef {

namespace {

using line_style::kSolid;
using line_style::kDotted;

// A number as the turtle macro wants it after P: non-negative numbers carry
// a leading blank where the sign would stand.
std::string signed_text(int n) {
  std::string text = n >= 0 ? " " : "";
  text.append(std::to_string(n));
  return text;
}

std::string fill_suffix(int colour) {
  std::string text = "P";
  text.append(signed_text(colour)).append(",").append(signed_text(colour));
  return text;
}

bool is_cursor_colour(int colour) {
  return colour == palette::kCursorPlain || colour == palette::kCursorOneOctave ||
         colour == palette::kCursorTwoOctaves;
}

// A small filled triangle pointing up with its apex at (x, y).
void up_mark(pf::Screen& s, int x, int y, int colour) {
  s.pset(x, y, colour);
  s.draw("F2L4E2BD1" + fill_suffix(colour), colour);
}

// A small filled triangle pointing down with its apex at (x, y).
void down_mark(pf::Screen& s, int x, int y, int colour) {
  s.pset(x, y, colour);
  s.draw("H2R4G2BU1" + fill_suffix(colour), colour);
}

void draw_octave_marks(pf::Screen& s, int x, int shift, int folded_position, int colour) {
  int real = shift * 7 + folded_position;
  if (real >= 20) {
    up_mark(s, x, 35, colour);
    real -= 7;
    if (real >= 20) up_mark(s, x, 31, colour);
  }
  if (real <= -20) down_mark(s, x, 364, colour);
}

void draw_head(pf::Screen& s, int x, int y, int c) {
  s.circle(x, y, 7, c);
  // Two fills: a staff line in the same colour can cut the head in two.
  s.paint(x + 1, y + 1, c, c);
  s.paint(x - 1, y - 1, c, c);
}

void draw_sharp(pf::Screen& s, int x, int y, int c) {
  s.fill_box(x - 3, y - 6, x - 3, y + 6, c);
  s.fill_box(x + 3, y - 6, x + 3, y + 6, c);
  s.line(x - 5, y - 2, x + 5, y - 4, c, kSolid);
  s.line(x - 5, y - 1, x + 5, y - 3, c, kSolid);
  s.line(x - 5, y + 4, x + 5, y + 2, c, kSolid);
  s.line(x - 5, y + 3, x + 5, y + 1, c, kSolid);
}

void draw_flat(pf::Screen& s, int x, int y, int c) {
  s.fill_box(x - 3, y - 6, x - 2, y + 6, c);
  s.ellipse(x + 1, y + 2, 4, c, 1.2);
}

void draw_natural(pf::Screen& s, int x, int y, int c) {
  s.fill_box(x - 3, y - 6, x - 3, y + 3, c);
  s.fill_box(x + 3, y - 3, x + 3, y + 6, c);
  s.line(x - 3, y - 2, x + 3, y - 4, c, kSolid);
  s.line(x - 3, y - 1, x + 3, y - 3, c, kSolid);
  s.line(x - 3, y + 4, x + 3, y + 2, c, kSolid);
  s.line(x - 3, y + 3, x + 3, y + 1, c, kSolid);
}

// The letters a key signature alters, in the order it adds them (C = 0 ..
// B = 6). A sixth sharp, which only a score file can bring, continues the
// order with E, as the key-signature area shows it.
constexpr int kSharpOrder[] = {3, 0, 4, 1, 5, 2};  // F C G D A E
constexpr int kFlatOrder[] = {6, 2, 5, 1, 4, 0};   // B E A D G C

bool key_names_letter(int key, int position) {
  int letter = ((position % 7) + 7) % 7;
  if (key >= 1 && key <= 6) {
    for (int i = 0; i < key; ++i)
      if (kSharpOrder[i] == letter) return true;
  } else if (key <= -1 && key >= -6) {
    for (int i = 0; i < -key; ++i)
      if (kFlatOrder[i] == letter) return true;
  }
  return false;
}

// A cell that can hold a note: "O", an octave digit, a letter.
bool is_note_cell(const std::string& cell) {
  return cell.size() == 4 && cell[0] == 'O' && cell[1] >= '0' && cell[1] <= '9';
}

}  // namespace

void draw_note_glyph(pf::Screen& s, int shift, int folded_position, int slot, int colour,
                     int sign_kind, float beats, int page_offset) {
  const int x = slot_x(page_slot(slot, page_offset, beats));
  const int y = position_y(folded_position);
  if (!is_cursor_colour(colour)) draw_octave_marks(s, x, shift, folded_position, colour);
  switch (sign_kind) {
    case sign::kHead: draw_head(s, x, y, colour); break;
    case sign::kSharp: draw_sharp(s, x, y, colour); break;
    case sign::kFlat: draw_flat(s, x, y, colour); break;
    case sign::kNatural: draw_natural(s, x, y, colour); break;
    default: break;
  }
}

void draw_stored_note(pf::Screen& s, int slot, const std::string& bar_string, int colour,
                      float beats, int key, int page_offset) {
  const std::string cell = cell_at(bar_string, slot);
  if (slot < 1 || cell == kEmptyCell || !is_note_cell(cell)) return;
  const char mark = cell[3];
  int shown = mark == '+' ? sign::kSharp : mark == '-' ? sign::kFlat : sign::kHead;
  const int p = fold_for_display(cell_position(cell));
  // What the key signature already says needs no sign; a note against it
  // shows the sign that undoes the key.
  if (key_names_letter(key, p)) {
    if (key > 0)
      shown = mark == ' ' ? sign::kNatural : mark == '-' ? sign::kFlat : sign::kHead;
    else
      shown = mark == ' ' ? sign::kNatural : mark == '+' ? sign::kSharp : sign::kHead;
  }
  draw_note_glyph(s, shift_of_cell(slot, bar_string), p, slot, colour, shown, beats,
                  page_offset);
}

void draw_stored_note(Workspace& ws, int slot, const std::string& bar_string, int colour,
                      int page_offset) {
  draw_stored_note(ws.screen(), slot, bar_string, colour, ws.ed.beats,
                   key_signature_of(ws.score, ws.ed.current_bar), page_offset);
}

void erase_note(pf::Screen& s, int slot, const std::string& bar_string, int track_colour) {
  const std::string cell = cell_at(bar_string, slot);
  if (slot < 1 || !is_note_cell(cell)) return;
  const int p = fold_for_display(cell_position(cell));
  const int x = slot_x(slot), y = position_y(p);
  s.fill_box(x - 7, y - 7, x + 7, y + 7, palette::kBackground);
  // The vertical grid segment; at the outermost positions it also carries a
  // beat tick, elsewhere only the bar line at slot 1 differs.
  if (p == 19 || p == -19) {
    int c = (slot - 1) % 8 == 0 ? palette::kTicks : palette::kGrid;
    s.line(x, y - 7, x, y + 7, c, kDotted);
  } else {
    int c = slot == 1 ? palette::kTicks : palette::kGrid;
    s.line(x, y - 6, x, y + 7, c, kDotted);
  }
  if (p % 2 != 0) return;
  if (is_staff_line(p))
    s.line(x - 7, y, x + 7, y, track_colour, kSolid);
  else if (p >= -20 && p <= 20)
    s.line(x - 7, y, x + 7, y, palette::kGrid, kDotted);
}

void clear_octave_marks(pf::Screen& s, int slot) {
  const int x = slot_x(slot);
  const int above = position_y(21) - 3, below = position_y(-21) - 8;
  s.fill_box(x - 3, above, x + 3, above + 8, palette::kBackground);
  s.fill_box(x - 3, below, x + 3, below + 5, palette::kBackground);
}

int cursor_colour_for(int octave_shift) {
  switch (octave_shift) {
    case 0: return palette::kCursorPlain;
    case 2: return palette::kCursorTwoOctaves;
    default: return palette::kCursorOneOctave;
  }
}

void save_cursor_background(Workspace& ws, int slot, int position) {
  const int x = slot_x(slot), y = position_y(position);
  ws.screen().get(x - 7, y - 7, x + 7, y + 7, ws.ed.cursor_background);
}

void put_cursor_background(Workspace& ws, int slot, int position) {
  if (ws.ed.cursor_background.empty()) return;
  ws.screen().put(slot_x(slot) - 7, position_y(position) - 7, ws.ed.cursor_background);
}

void draw_cursor(Workspace& ws) {
  ws.ed.cursor_colour = static_cast<int16_t>(cursor_colour_for(ws.ed.octave_shift));
  // The accidental mode's values are the sign kinds themselves.
  draw_note_glyph(ws.screen(), ws.ed.octave_shift, ws.ed.cursor_position, ws.ed.cursor_slot,
                  ws.ed.cursor_colour, ws.ed.accidental_mode, ws.ed.beats, 0);
}

void move_cursor(Workspace& ws) {
  if (ws.ed.cursor_saved == 1)
    put_cursor_background(ws, ws.ed.previous_cursor_slot, ws.ed.previous_cursor_position);
  ws.ed.cursor_saved = 1;
  save_cursor_background(ws, ws.ed.cursor_slot, ws.ed.cursor_position);
  draw_cursor(ws);
}

}  // namespace zef
