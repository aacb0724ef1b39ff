// The floor of a WAV export: a program that does nothing but the least any
// export of the same sound must do. It computes a square wave of the given
// number of 16-bit mono 48 kHz samples, piece by piece as the export does,
// and writes it as a WAV file the way the program writes every file (to a
// temporary file beside it, flushed to disk with its folder, renamed over
// the output when complete); --no-flush leaves the flush out. Linked with
// nothing of the program, so its start-up is a bare process's.
//
// usage: wav_floor [--no-flush] SAMPLES OUT.wav
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool write_all(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void put32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  const bool flush = !(argc == 4 && std::strcmp(argv[1], "--no-flush") == 0);
  if (argc != (flush ? 3 : 4)) {
    std::fprintf(stderr, "usage: wav_floor [--no-flush] SAMPLES OUT.wav\n");
    return 2;
  }
  const int64_t total = std::atoll(argv[argc - 2]);
  const std::string out = argv[argc - 1];
  std::string temp = out + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return 1;

  unsigned char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                              16, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 16, 0,
                              'd', 'a', 't', 'a', 0, 0, 0, 0};
  put32(header + 4, static_cast<uint32_t>(36 + 2 * total));
  put32(header + 24, 48000);
  put32(header + 28, 96000);
  put32(header + 40, static_cast<uint32_t>(2 * total));
  bool ok = write_all(fd, header, sizeof header);

  constexpr int64_t kPiece = 4 * 48000;
  constexpr int kHalfPeriod = 55;  // about 436 Hz
  std::vector<int16_t> piece(kPiece);
  int phase = 0;
  int16_t level = 9830;
  for (int64_t at = 0; ok && at < total; at += kPiece) {
    const int64_t n = std::min(kPiece, total - at);
    // Run by run, as fast as memory is filled.
    for (int64_t i = 0; i < n;) {
      const int64_t run = std::min<int64_t>(kHalfPeriod - phase, n - i);
      std::fill_n(piece.data() + i, run, level);
      i += run;
      phase += static_cast<int>(run);
      if (phase == kHalfPeriod) {
        phase = 0;
        level = static_cast<int16_t>(-level);
      }
    }
    ok = write_all(fd, piece.data(), static_cast<size_t>(2 * n));
  }
  if (flush) ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), out.c_str()) != 0) {
    ::unlink(temp.c_str());
    return 1;
  }
  if (flush) {
    const size_t cut = out.rfind('/');
    const std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : out.substr(0, cut));
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0 || ::fsync(dir) != 0) return 1;
    ::close(dir);
  }
  return 0;
}
