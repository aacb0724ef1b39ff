// A headless editor on a small score, for driving the bar operations and
// the settings dialogs with a key script.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/score.h"
#include "core/workspace.h"
#include "platform/backend.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

struct EditorBench {
  explicit EditorBench(const std::string& script = "", int bars = 2) {
    // One folder per process and bench: test cases run side by side.
    static int benches = 0;
    dir = std::filesystem::temp_directory_path() /
          ("zef_barops_" + std::to_string(::getpid()) + "_" + std::to_string(++benches));
    std::filesystem::create_directories(dir);
    pf::Options o;
    o.headless = true;
    o.snap_dir = dir.string();
    o.sound_log = (dir / "sound.log").string();
    platform = pf::make_headless(o, script);
    sound.inner = platform->sound;
    platform->sound = &sound;
    ws = std::make_unique<zef::Workspace>(
        zef::Workspace{*platform, score, ed, pitch, cfg, tables});
    zef::fill_pitch_names(pitch);
    for (int b = 1; b <= bars + 1; ++b) zef::initialise_bar(score, b, 4.0f, 120);
    ed.last_bar = static_cast<int16_t>(bars);
  }
  ~EditorBench() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Marks bar b so that it can be told apart: tempo 40 + b in both tracks and
  // a note in slot 1 of track 1 that names the bar.
  void mark_bar(int b) {
    auto [t1, t2] = zef::read_bar(score, b);
    const std::string tempo = zef::tempo_cell(40 + b);
    t1.replace(0, 4, tempo);
    t2.replace(0, 4, tempo);
    t1.replace(4, 4, note_for(b));
    zef::store_bar(score, b, t1, t2);
  }
  static std::string note_for(int b) {
    return std::string("O") + char('0' + b / 7 % 9) + "CDEFGAB"[b % 7] + " ";
  }
  std::string cell(int bar, int track, int k) const {
    return zef::cell_at(zef::bar_string(score, bar, track), k);
  }
  std::string text_row(int row) const {
    std::string out;
    for (int c = 1; c <= pf::kTextCols; ++c) {
      const auto& cell = platform->screen.cell(row, c);
      if (cell.part == 2) continue;
      out += static_cast<char>(cell.byte1);
      if (cell.part == 1) out += static_cast<char>(cell.byte2);
    }
    return out;
  }
  // Counts the beeps (the editor's only error signal) on their way to the
  // headless sound service.
  struct BeepCounter : pf::Sound {
    pf::Sound* inner = nullptr;
    int beeps = 0;
    void beep() override { ++beeps; inner->beep(); }
    void play(std::string_view mml) override { inner->play(mml); }
    void stop() override { inner->stop(); }
  } sound;
  int beeps() const { return sound.beeps; }

  std::filesystem::path dir;
  std::unique_ptr<pf::Platform> platform;
  zef::Score score;
  zef::EditState ed;
  zef::PitchNames pitch;
  zef::Config cfg;
  zef::FileTables tables;
  std::unique_ptr<zef::Workspace> ws;
};
