// The character-set conversion under sj() and to_utf8(). Each call converts
// one whole piece and appends it to out, or leaves out as it was and returns
// false when any character of the piece has no form in the other set.
// The host's iconv does it on the desktop; the browser has no CP932 and
// carries a table taken from the host's iconv when it was built.
#pragma once

#include <string>
#include <string_view>

namespace pf {

bool utf8_to_cp932(std::string_view utf8, std::string& out);
bool cp932_to_utf8(std::string_view sjis, std::string& out);

}  // namespace pf
