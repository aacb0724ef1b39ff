// Test play, lyric input and lyrics editing through the whole program: key
// scripts with waits drive the headless harness from the editing screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "rig.h"
#include "support/program.h"

namespace zef {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;

struct ProgramRun {
  fs::path dir;
  int status = -1;
  std::vector<std::string> sound_log;

  ProgramRun(const std::string& name, const std::string& keys,
             const std::string& extra_config = "")
      : dir(testing::scratch_dir(name)) {
    fs::create_directories(dir / "sys");
    std::ofstream cfg(dir / "test.cfg", std::ios::binary);
    cfg << "SYSTPATH = " << (dir / "sys").string() << "/\r\n"
        << "DATAPATH = " << dir.string() << "/\r\n"
        << "TEMPPATH = " << dir.string() << "/\r\n"
        << "DATAFILE = *.MDC\r\nZEFTITLE = OFF\r\n"
        << extra_config;
    cfg.close();
    std::ofstream(dir / "keys.txt") << keys;
  }

  void run() {
    ASSERT_NE(test_support::built_program(), nullptr) << "ZEF_JQ (the built program) is not set";
    status = test_support::run_built_program(
        "--headless --keys keys.txt --snap-dir . --sound-log sound.log"
        " --time '2024-01-01 12:00:00' test.cfg 2> stderr.txt",
        dir);
    // Note previews have lines of their own; the runs' lines are read here.
    std::istringstream in(read_bytes(dir / "sound.log"));
    for (std::string line; std::getline(in, line);)
      if (line.find(" PREVIEW ") == std::string::npos) sound_log.push_back(line);
  }

  std::vector<std::string> rows(const std::string& snap) const {
    auto r = pf::split_lines(read_bytes(dir / (snap + ".txt")));
    r.resize(25);
    return r;
  }
  std::vector<std::string> attrs(const std::string& snap) const {
    auto r = pf::split_lines(read_bytes(dir / (snap + ".attr")));
    r.resize(25);
    return r;
  }
};

TEST(ProgramTestPlay, WorkedExampleInTheSoundLog) {
  // "8" writes middle C (the cursor's starting position) into slots 1-8 of
  // bar 1; the test play of bar 1 follows from the main menu.
  ProgramRun p("program_worked_example", "\"8\" ESC \"P\" RETURN wait:2500 ESC");
  p.run();
  EXPECT_EQ(p.status, 3);  // the script ran out in the editor
  std::vector<std::string> expected = {"0 PLAY \"L64\"", "0 PLAY \"T120\"", "0 PLAY \"T120\""};
  long long t = 0;
  for (int slot = 1; slot <= 32; ++slot) {
    expected.push_back(std::to_string(t) + (slot <= 8 ? " PLAY \"O2C \"" : " PLAY \"P64 \""));
    t += 31250;
    expected.push_back(std::to_string(t) + " PLAY \"P64 \"");
    t += 31250;
  }
  EXPECT_EQ(p.sound_log, expected);
}

TEST(ProgramTestPlay, EscLeavesTheEditorAtTheStoppedBar) {
  // Bars 1-3 (ROLL DOWN twice makes them, leaving bar 3 current); play
  // 1-3; ESC 2.1 s in, during bar 2. The editor shows bar 2 and f6 holds
  // bar 3, the bar current before the run; f6 goes back there.
  ProgramRun p("program_esc_stop",
               "ROLLDOWN ROLLDOWN ESC \"P\" \"1\" DOWN \"3\" RETURN wait:2100 ESC "
               "wait:100 \"o\" snap:stopped F6 snap:back");
  p.run();
  EXPECT_EQ(p.status, 3);
  const auto stopped = p.rows("stopped");
  EXPECT_NE(stopped[0].find("Ba:  2/  3"), std::string::npos) << stopped[0];
  EXPECT_NE(stopped[23].find("f6:3 "), std::string::npos) << stopped[23];
  EXPECT_EQ(stopped[19].find("演奏"), std::string::npos);  // the dialog is gone
  const auto back = p.rows("back");
  EXPECT_NE(back[0].find("Ba:  3/  3"), std::string::npos) << back[0];
}

TEST(ProgramLyrics, StampedLinesShowDuringTestPlay) {
  // Lyric input: RETURN starts from the name field, RETURN at the prompt
  // stamps "$62SUN" at bar 1, position 0; SPACE 100 ms in stamps the blank
  // entry at position 4. Then a test play: SUN shows at once, reversed in
  // yellow; the blank entry clears the frame from the step of position 4.
  ProgramRun p("program_lyrics",
               "ESC \"G\" RETURN RETURN wait:100 SPACE wait:3000 \"x\" ESC "
               "ESC \"P\" RETURN wait:40 SPACE snap:sun "
               "wait:10 RETURN wait:200 SPACE snap:cleared wait:10 ESC");
  std::ofstream(p.dir / "ZEF_JQ.WRD", std::ios::binary) << "$62SUN\r\nMOON\r\n";
  p.run();
  EXPECT_EQ(p.status, 3);
  const auto sun = p.rows("sun");
  EXPECT_TRUE(sun[21].starts_with(std::string(15, ' ') + "● [ SUN ")) << sun[21];
  const auto sun_attr = p.attrs("sun");
  EXPECT_EQ(sun_attr[21].substr(20, 3), "ggg");  // colour 0 on yellow
  const auto cleared = p.rows("cleared");
  EXPECT_EQ(cleared[21].find("SUN"), std::string::npos) << cleared[21];
  EXPECT_EQ(p.attrs("cleared")[21].substr(20, 37), std::string(37, 'a'));  // black on black
}

TEST(ProgramLyrics, LyricsEditingRunsTheEditorOnTheLyricsFile) {
  ProgramRun p("program_editor", "ESC \"M\" \"Y\" wait:10 \"o\" snap:after");
  const fs::path recorder = p.dir / "recorder.sh";
  {
    std::ofstream f(recorder);
    f << "#!/bin/sh\n"
         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/argv.txt\"\n";
  }
  fs::permissions(recorder, fs::perms::owner_all);
  std::ofstream(p.dir / "test.cfg", std::ios::app) << "EDITPROG = " << recorder.string()
                                                  << " -x\r\n";
  p.run();
  EXPECT_EQ(p.status, 3);
  const auto args = pf::split_lines(read_bytes(p.dir / "argv.txt"));
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "-x");
  EXPECT_EQ(fs::path(args[1]), p.dir / "ZEF_JQ.WRD");
  // The editing screen is back, with its bottom row.
  EXPECT_NE(p.rows("after")[23].find("f1:"), std::string::npos);
}

}  // namespace
}  // namespace zef
