// A headless workspace in a scratch directory (songs/ and tmp/ inside it),
// with the beeps counted.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "core/workspace.h"
#include "platform/backend.h"
#include "platform/sjis.h"

namespace zef::test {

namespace fs = std::filesystem;

struct CountingSound : pf::Sound {
  int beeps = 0;
  void beep() override { ++beeps; }
  void play(std::string_view) override {}
  void stop() override {}
};

inline void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

inline std::string read_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

struct ScratchDir {
  fs::path path;
  ScratchDir() {
    static std::atomic<int> serial{0};
    path = fs::temp_directory_path() /
           ("zef_files_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::remove_all(path);
    fs::create_directories(path / "songs");
    fs::create_directories(path / "tmp");
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string prefix(const std::string& sub = "") const { return (path / sub).string() + "/"; }
};

struct Rig {
  ScratchDir dir;
  std::unique_ptr<pf::Platform> platform;
  CountingSound sound;
  Score score;
  EditState ed;
  PitchNames pitch;
  Config cfg;
  FileTables tables;
  std::unique_ptr<Workspace> ws;

  explicit Rig(const std::string& script = "") {
    pf::Options opt;
    opt.headless = true;
    opt.snap_dir = dir.path.string();
    platform = pf::make_headless(opt, script);
    platform->sound = &sound;
    cfg.datapath = dir.prefix("songs");
    cfg.temppath = dir.prefix("tmp");
    tables.header[8] = cfg.datapath;
    ws = std::make_unique<Workspace>(Workspace{*platform, score, ed, pitch, cfg, tables});
  }

  pf::Screen& screen() { return platform->screen; }
  // The text of row r from column c, as UTF-8, trailing blanks removed.
  std::string row_text(int r, int c = 1) {
    std::string sj;
    for (int col = c; col <= pf::kTextCols; ++col) {
      const pf::TextCell& cell = screen().cell(r, col);
      if (cell.part == 2) continue;
      sj += static_cast<char>(cell.byte1);
      if (cell.part == 1) sj += static_cast<char>(cell.byte2);
    }
    while (!sj.empty() && sj.back() == ' ') sj.pop_back();
    return pf::to_utf8(sj);
  }
};

}  // namespace zef::test
