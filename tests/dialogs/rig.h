// A headless workspace for driving the dialogs with a key script: a temp
// directory with a configuration pointing into it, beeps counted, and a
// look at the screen each time a dialog takes a key.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/score.h"
#include "core/workspace.h"
#include "files/filedialog.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sjis.h"

namespace dialogs_test {

namespace fs = std::filesystem;

// Counts the beeps on their way to the headless sound service.
struct BeepCounter : pf::Sound {
  pf::Sound* inner = nullptr;
  int beeps = 0;
  void beep() override {
    ++beeps;
    inner->beep();
  }
  void play(std::string_view mml) override { inner->play(mml); }
  void stop() override { inner->stop(); }
};

// Passes the script's keys on and, each time one is taken, lets the test
// look at the screen as the dialog left it for that key.
struct WatchedKeys : pf::Keyboard {
  pf::Keyboard* inner = nullptr;
  std::function<void(const std::string& key)> on_key;
  // Reads that find no key before each key of the script, as when the
  // user is slow: the headless keyboard itself never makes anyone wait.
  int empty_reads_before_each_key = 0;
  int empty_reads_left = 0;
  std::string read() override {
    if (empty_reads_left > 0) {
      --empty_reads_left;
      return "";
    }
    empty_reads_left = empty_reads_before_each_key;
    std::string k = inner->read();
    if (!k.empty() && on_key) on_key(k);
    return k;
  }
  bool key_waiting() override { return inner->key_waiting(); }
  void arm_traps(bool on) override { inner->arm_traps(on); }
  std::optional<pf::Trap> take_trap() override { return inner->take_trap(); }
};

inline std::string sj(const char* utf8) { return pf::sj(utf8); }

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

struct Rig {
  explicit Rig(const std::string& script, const std::string& extra_config = "") {
    static std::atomic<int> serial{0};
    dir = fs::temp_directory_path() /
          ("zef_dialogs_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::remove_all(dir);
    fs::create_directories(dir / "songs");
    fs::create_directories(dir / "sys");
    fs::create_directories(dir / "tmp");
    const std::string d = dir.string() + "/";
    write_bytes(dir / "ZEF_JQ.CFG", "SYSTPATH = " + d + "sys/\r\nDATAPATH = " + d +
                                        "songs/\r\nDATAFILE = *.MDC\r\nTEMPPATH = " + d +
                                        "tmp/\r\nEDITPROG = true\r\nHELPFILE = HELP.TXT\r\n" +
                                        extra_config);
    cfg.command_line = (dir / "ZEF_JQ.CFG").string();
    cfg.datapath = d + "songs/";
    cfg.datafile = "*.MDC";
    cfg.temppath = d + "tmp/";
    cfg.systpath = d + "sys/";

    pf::Options o;
    o.headless = true;
    o.snap_dir = dir.string();
    o.fixed_time = "1992-07-04 09:15:30";
    platform = pf::make_headless(o, script);
    sound.inner = platform->sound;
    platform->sound = &sound;
    keys.inner = platform->keys;
    platform->keys = &keys;

    // Each rig is a fresh start of the program.
    zef::list_pattern().clear();
    zef::fill_pitch_names(pitch);
    zef::initialise_bar(score, 1, 4.0f, 120);
    zef::initialise_bar(score, 2, 4.0f, 120);
    ws = std::make_unique<zef::Workspace>(zef::Workspace{*platform, score, ed, pitch, cfg, tables});
  }
  ~Rig() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  fs::path songs() const { return dir / "songs"; }

  // The Shift-JIS bytes of text row `row` from column `col`, `len` columns.
  std::string text(int row, int col, int len) const {
    std::string out;
    for (int c = col; c < col + len && c <= pf::kTextCols; ++c) {
      const pf::TextCell& cell = platform->screen.cell(row, c);
      if (cell.part == 2) continue;
      out += static_cast<char>(cell.byte1);
      if (cell.part == 1) out += static_cast<char>(cell.byte2);
    }
    return out;
  }
  std::string row(int r) const { return text(r, 1, pf::kTextCols); }
  const pf::TextCell& cell(int r, int c) const { return platform->screen.cell(r, c); }
  pf::Screen& screen() { return platform->screen; }
  int beeps() const { return sound.beeps; }

  // Runs f and returns the status of the pf::ProgramExit it ends with, or
  // -1 when it returns normally.
  template <class F>
  int exit_status(F&& f) {
    try {
      f();
    } catch (const pf::ProgramExit& e) {
      return e.status;
    }
    return -1;
  }

  fs::path dir;
  std::unique_ptr<pf::Platform> platform;
  BeepCounter sound;
  WatchedKeys keys;
  zef::Score score;
  zef::EditState ed;
  zef::PitchNames pitch;
  zef::Config cfg;
  zef::FileTables tables;
  std::unique_ptr<zef::Workspace> ws;
};

}  // namespace dialogs_test
