// File services with MS-DOS habits on the host: "\" and "/" both separate,
// a name that does not exist as written is found case-insensitively, and
// patterns use * and ? matched case-insensitively.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/safe_file.h"

namespace pf {

// The host path of a DOS-style name ("C:\SONGS\A.MDC" stays unusual, but
// "songs\a.mdc" and "songs/A.MDC" both find songs/a.mdc).
std::string host_path(std::string_view dos_name);
bool file_exists(std::string_view dos_name);
bool dir_exists(std::string_view dos_name);
bool delete_file(std::string_view dos_name);
bool rename_file(std::string_view from, std::string_view to);
std::string current_directory();
// Names (without directory) of the files matching a pattern such as
// "songs\*.MDC", sorted as the directory lists them (by name).
std::vector<std::string> list_files(std::string_view dos_pattern);
std::string first_file(std::string_view dos_pattern);  // "" if none

// Reads a whole file; nullopt when it cannot be opened.
std::optional<std::string> read_file(std::string_view dos_name);
// Splits text into lines at CR LF or LF (a trailing line without an end
// counts too).
std::vector<std::string> split_lines(std::string_view text);
// Writes the whole file through the safe writer (platform/safe_file.h):
// afterwards the file holds either all of `bytes` or what it held before.
WriteResult write_file(std::string_view dos_name, std::string_view bytes);

// A text file read line by line (CR LF or LF) with an end-of-file test.
class LineReader {
 public:
  bool open(std::string_view dos_name);
  bool eof() const { return pos_ >= data_.size(); }
  std::string next_line();
  int next_byte();  // -1 at end
 private:
  std::string data_;
  size_t pos_ = 0;
};

// A text file written line by line with CR LF ends. The lines are kept
// until close(), which writes them all through the safe writer, so the file
// never holds only some of them.
class LineWriter {
 public:
  // False when the file's folder does not exist or the name is a folder.
  bool open(std::string_view dos_name);
  void line(std::string_view text);   // text + CR LF
  void raw(std::string_view bytes);   // bytes as they stand
  WriteResult close();
 private:
  std::string host_;
  std::string text_;
  bool open_ = false;
};

}  // namespace pf
