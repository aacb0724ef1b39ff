// The two files a load touches besides the score in memory: the score file,
// read whole but never beyond a bound, and the temporary file in TEMPPATH,
// made fresh so that a link or a file planted at its name is never written
// through.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zef {

enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };

// Reads a whole file of at most max_bytes.
ReadStatus read_whole_file(std::string_view dos_name, size_t max_bytes, std::string& out);

enum class TempStatus { Ok, NoDirectory, CannotCreate, WriteFailed };

// Writes `bytes` to a new file `dos_name` in directory `dos_dir` and reads
// them back into `read_back` through the same descriptor. A stale file of
// our own at that name is removed first; anything else there (another
// user's file) makes the creation fail rather than be reused, and a link is
// never followed. The file stays on disk (mode 0600) for the caller to
// delete.
TempStatus write_temp_file(std::string_view dos_dir, std::string_view dos_name,
                           std::string_view bytes, std::string& read_back);

}  // namespace zef
