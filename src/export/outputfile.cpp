#include "export/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zef {

namespace {

std::string directory_of(const std::string& path) {
  const size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return path.substr(0, cut);
}

std::string base_of(const std::string& path) {
  const size_t cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The mode a plain new file gets under the process's umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

std::string OutputFile::open(const std::string& path) {
  discard();
  if (path.empty() || path.back() == '/') return "not a file name";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "is a directory";
  path_ = path;
  // Hidden, beside the output so that the rename stays on one file system.
  std::string dir = directory_of(path);
  std::string tmpl = (dir == "/" ? "" : dir) + "/." + base_of(path) + ".XXXXXX";
  fd_ = ::mkstemp(tmpl.data());
  if (fd_ < 0) return std::string("cannot create a file there: ") + std::strerror(errno);
  temp_ = tmpl;
  ::fchmod(fd_, new_file_mode());
  ok_ = true;
  error_ = 0;
  return "";
}

bool OutputFile::write(std::string_view bytes) {
  if (!ok_ || fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ok_ = false;
      error_ = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string OutputFile::commit() {
  if (fd_ < 0) return "not open";
  std::string reason;
  // No fsync: the rename is what makes the file appear whole, and waiting
  // for the disk would cost a long export more than the rendering does.
  if (!ok_) reason = std::string("cannot write: ") + std::strerror(error_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && reason.empty()) reason = std::string("cannot write: ") + std::strerror(errno);
  if (reason.empty() && ::rename(temp_.c_str(), path_.c_str()) != 0)
    reason = std::string("cannot replace it: ") + std::strerror(errno);
  if (!reason.empty()) {
    discard();
    return reason;
  }
  temp_.clear();
  return "";
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace zef
