// The built-in lyrics editor: the lyrics file on the whole text screen,
// typed in place (through an input method too), saved in the encoding it
// was read in. "M:歌詞編集" opens it when EDITPROG names no outside editor.
#pragma once

#include <string>

#include "platform/platform.h"

namespace zef {

// The EDITPROG values that mean the built-in editor: none, or "BUILTIN"
// (in any case).
bool is_builtin_editor(const std::string& editprog);

// Edits the lyrics file (a DOS-style name; a file that does not exist yet
// starts empty and is written in Shift-JIS) until the user leaves. The
// screen is left cleared for the caller to rebuild.
void edit_lyrics_file(pf::Platform& p, const std::string& file);

}  // namespace zef
