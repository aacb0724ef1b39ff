// File access of the loader that needs more care than the plain file
// services give: a bounded read and an exclusive, link-proof creation.
#include "files/tempfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace zef {

namespace {

// Closes a descriptor on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool read_all(int fd, std::string& out, size_t max_bytes, bool& too_large) {
  out.clear();
  too_large = false;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (out.size() + static_cast<size_t>(n) > max_bytes) {
      too_large = true;
      return true;
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

ReadStatus read_whole_file(std::string_view dos_name, size_t max_bytes, std::string& out) {
  std::string host = pf::host_path(dos_name);
  Descriptor d;
  d.fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (d.fd < 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
  struct stat st {};
  if (::fstat(d.fd, &st) != 0 || S_ISDIR(st.st_mode)) return ReadStatus::Unreadable;
  bool too_large = false;
  if (!read_all(d.fd, out, max_bytes, too_large)) return ReadStatus::Unreadable;
  return too_large ? ReadStatus::TooLarge : ReadStatus::Ok;
}

TempStatus write_temp_file(std::string_view dos_dir, std::string_view dos_name,
                           std::string_view bytes, std::string& read_back) {
  if (!dos_dir.empty() && !pf::dir_exists(dos_dir)) return TempStatus::NoDirectory;
  std::string host = pf::host_path(dos_name);

  // Our own file left by an earlier load (or a link we own) is removed by
  // name; unlink never touches what a link points to.
  struct stat st {};
  if (::lstat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
    ::unlink(host.c_str());
  }

  Descriptor d;
  d.fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (d.fd < 0) return errno == ENOENT ? TempStatus::NoDirectory : TempStatus::CannotCreate;
  if (!write_all(d.fd, bytes)) return TempStatus::WriteFailed;
  if (::lseek(d.fd, 0, SEEK_SET) != 0) return TempStatus::WriteFailed;
  bool too_large = false;
  if (!read_all(d.fd, read_back, bytes.size(), too_large) || too_large ||
      read_back.size() != bytes.size()) {
    return TempStatus::WriteFailed;
  }
  return TempStatus::Ok;
}

}  // namespace zef
