// A lyrics file's bytes as lines of Shift-JIS text and back. The file may
// be Shift-JIS, as the machine's own editors wrote it, or UTF-8 (with or
// without a byte-order mark), as any editor of today writes it; the lines
// are always Shift-JIS, the text the screen and the score file hold.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zef {

enum class TextEncoding { ShiftJis, Utf8 };

// UTF-8 when the file opens with a byte-order mark, or when all of it is
// well-formed UTF-8 and it holds at least one multi-byte character: a
// Japanese Shift-JIS text is almost never well-formed UTF-8, while a
// Japanese UTF-8 text often passes for Shift-JIS. Plain ASCII is Shift-JIS
// (the bytes are the same either way).
TextEncoding detect_encoding(std::string_view bytes);

struct LyricsText {
  std::vector<std::string> lines;  // Shift-JIS, without line ends
  TextEncoding encoding = TextEncoding::ShiftJis;
  bool byte_order_mark = false;
  std::string line_end = "\r\n";   // the file's first; CR LF for a new file
  bool ends_with_line_end = true;  // the last line had its line end
  bool eof_mark = false;           // a DOS end-of-file byte closed the file
  // A UTF-8 file's characters whose Shift-JIS form would not give them back
  // as they were written: each is held in the lines under a code of its own
  // (sjis -> the file's UTF-8), so that writing the file back loses nothing.
  // Codes of the user-defined area stand for characters Shift-JIS has not.
  std::map<std::string, std::string> utf8_form;
};

LyricsText decode_lyrics(std::string_view bytes);
// The file's bytes again: an unchanged text gives back the bytes it was
// read from (a file of mixed line ends takes its first one throughout).
std::string encode_lyrics(const LyricsText& text);

// True when a two-byte code of a line stands for a character Shift-JIS
// cannot show (the screen shows kStandIn in its place).
bool is_stand_in(const LyricsText& text, std::string_view code);
// The geta mark, the machine's sign for a character it cannot show.
inline constexpr std::string_view kStandIn = "\x81\xAC";
// A line as the screen and the score file can hold it: the stand-in codes
// shown as kStandIn.
std::string shown_line(const LyricsText& text, const std::string& line);

// One line of a UTF-8 file as Shift-JIS, characters without a form given
// as kStandIn, a byte-order mark in front dropped (the lyric timing run
// reads the file line by line).
std::string sjis_line_of_utf8(std::string_view utf8);

}  // namespace zef
