// Shift-JIS texts. Sources keep Japanese literals readable in UTF-8; sj()
// converts them once (CP932) into the byte strings the program works with.
#pragma once

#include <string>
#include <string_view>

namespace pf {

// UTF-8 -> Shift-JIS (CP932). Characters with no Shift-JIS form become "?".
std::string sj(std::string_view utf8);
// Shift-JIS -> UTF-8, for snapshots, logs and standard error.
std::string to_utf8(std::string_view sjis);
// True when b opens a double-byte character.
bool is_lead_byte(unsigned char b);
// Converts half-width ASCII letters, digits and signs (and half-width
// katakana) to their full-width forms.
std::string to_fullwidth(std::string_view sjis);

}  // namespace pf
