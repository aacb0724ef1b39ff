// Helpers of the start-up tests: a scratch directory, runs of the built
// program through the headless harness, and reading its snapshot files.
#pragma once

#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace startup_test {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ScratchDir {
 public:
  ScratchDir() {
    std::string templ = (fs::temp_directory_path() / "zef_start_XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
  }
  ~ScratchDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  std::string prefix() const { return path_.string() + "/"; }
  std::string write(const std::string& name, const std::string& bytes) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return (path_ / name).string();
  }

 private:
  fs::path path_;
};

// A configuration file of CR LF lines.
inline std::string config_text(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

struct RunResult {
  int status = -1;
  std::string err;    // standard error
  std::string sound;  // the sound log
};

// Runs the program headless with the key script text; snapshots go to
// dir/snaps. `config` is the command-line configuration name ("" = none).
inline RunResult run_program(const ScratchDir& dir, const std::string& keys, const std::string& config) {
  const char* exe = std::getenv("ZEF_JQ");
  if (!exe) return {};
  std::string keys_file = dir.write("keys.txt", keys);
  std::string cmd = "cd '" + dir.path().string() + "' && '" + exe + "' --headless --keys '" +
                    keys_file + "' --snap-dir snaps --sound-log sound.log --time '1992-07-04 09:15:30'";
  if (!config.empty()) cmd += " '" + config + "'";
  cmd += " 2> stderr.txt";
  int raw = std::system(cmd.c_str());
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = slurp(dir.path() / "stderr.txt");
  r.sound = slurp(dir.path() / "sound.log");
  return r;
}

// Runs the program with the given arguments as they stand; stdout and
// stderr are kept in dir/out.txt.
inline int run_with_args(const ScratchDir& dir, const std::string& args) {
  const char* exe = std::getenv("ZEF_JQ");
  if (!exe) return -1;
  std::string cmd = "cd '" + dir.path().string() + "' && '" + exe + "' " + args + " > out.txt 2>&1";
  int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The text screen of a snapshot as 25 rows (UTF-8, trailing blanks cut).
inline std::vector<std::string> text_rows(const fs::path& txt) {
  std::vector<std::string> rows;
  std::istringstream in(slurp(txt));
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  rows.resize(25);
  return rows;
}

// The attribute characters of a snapshot, one string per row.
inline std::vector<std::string> attr_rows(const fs::path& attr) { return text_rows(attr); }

// The UTF-8 text of a row from column col (1-based) on, for n characters
// of single-byte text.
inline std::string at(const std::vector<std::string>& rows, int row, int col, size_t n) {
  const std::string& r = rows[static_cast<size_t>(row - 1)];
  if (r.size() < static_cast<size_t>(col - 1)) return "";
  return r.substr(static_cast<size_t>(col - 1), n);
}

// An indexed snapshot picture: palette entry per pixel and the palette.
struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> index;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  int at(int x, int y) const { return index[static_cast<size_t>(y * width + x)]; }
};

inline bool read_indexed_png(const fs::path& file, IndexedPicture& pic) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_set_packing(png);
  png_read_update_info(png, info);
  pic.width = static_cast<int>(png_get_image_width(png, info));
  pic.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int n = 0;
  png_get_PLTE(png, info, &colours, &n);
  pic.palette.clear();
  for (int i = 0; i < n; ++i)
    pic.palette.push_back((uint32_t(colours[i].red) << 16) | (uint32_t(colours[i].green) << 8) |
                          colours[i].blue);
  pic.index.assign(static_cast<size_t>(pic.width * pic.height), 0);
  std::vector<png_bytep> rows(static_cast<size_t>(pic.height));
  for (int y = 0; y < pic.height; ++y) rows[static_cast<size_t>(y)] = &pic.index[static_cast<size_t>(y * pic.width)];
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

}  // namespace startup_test
