// Files for the tests: whole-file reads and writes, and a scratch directory
// of a test's own that goes away with it.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

namespace fs = std::filesystem;

// The bytes of a file ("" when it cannot be read).
inline std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes. mkdtemp picks a name no other
// directory has, so test programs running side by side never share one.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& area = "test") {
    std::string templ = (fs::temp_directory_path() / ("zef_" + area + "_XXXXXX")).string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp " + templ);
    path_ = templ;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // The directory (or a folder `sub` in it) as a configuration value: a
  // path ending in "/", joined to file names as written.
  std::string prefix(const std::string& sub = "") const {
    return (sub.empty() ? path_ : path_ / sub).string() + "/";
  }
  // Writes a file (its folders made as needed) and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    fs::create_directories((path_ / name).parent_path());
    write_bytes(path_ / name, bytes);
    return (path_ / name).string();
  }
  std::string read(const std::string& name) const { return read_bytes(path_ / name); }
  // Makes a folder in the directory and returns its path.
  fs::path folder(const std::string& name) const {
    fs::create_directories(path_ / name);
    return path_ / name;
  }
  // Names in the directory, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  fs::path path_;
};

}  // namespace test_support
