// An output file that appears only when it is complete: the bytes go to a
// temporary file beside it, which replaces the old file in one rename. An
// export that fails or is interrupted leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

namespace zef {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless commit() succeeded.
  ~OutputFile();

  // Creates the temporary file beside `path` (a host path). Returns "" or
  // the reason it cannot be made.
  std::string open(const std::string& path);
  // False once any write has failed (later writes are skipped).
  bool write(std::string_view bytes);
  // Flushes, closes and renames the temporary file over `path`. Returns ""
  // or the reason; on failure the temporary file is removed.
  std::string commit();

  const std::string& temporary_name() const { return temp_; }

 private:
  void discard();
  std::string path_, temp_;
  int fd_ = -1;
  bool ok_ = true;
  int error_ = 0;
};

// True when two host paths name the same existing file (an export must not
// replace its own score file).
bool same_file(const std::string& a, const std::string& b);

}  // namespace zef
