// Shift-JIS texts. Sources keep Japanese literals readable in UTF-8; sj()
// converts them once (CP932) into the byte strings the program works with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pf {

// UTF-8 -> Shift-JIS (CP932). Characters with no Shift-JIS form become "?".
std::string sj(std::string_view utf8);
// Shift-JIS -> UTF-8, for snapshots, logs and standard error.
std::string to_utf8(std::string_view sjis);
// True when b opens a double-byte character.
bool is_lead_byte(unsigned char b);
// True when b can close a double-byte character.
bool is_trail_byte(unsigned char b);
// Bytes in the UTF-8 character that b starts; 0 when b cannot start one.
size_t utf8_char_length(unsigned char b);
// Converts half-width ASCII letters, digits and signs (and half-width
// katakana) to their full-width forms.
std::string to_fullwidth(std::string_view sjis);

}  // namespace pf
