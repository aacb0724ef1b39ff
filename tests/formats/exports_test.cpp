// The karaoke and lyric exports, each read by a reader that is not the
// program's: the .kar by Debian's python3-mido, the .lrc by ffmpeg's lrc
// demuxer, the UltraStar file by a small reader here that knows only the
// format's grammar and its beat arithmetic.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/sjis.h"
#include "playback/lyricsteps.h"
#include "rig.h"

namespace formats_test {
namespace {

namespace fs = std::filesystem;
using export_test::bar_of;
using export_test::CellRun;
using export_test::SmallScore;

// Bar 1: 4/4 at 120, C4 then E4; bar 2: 3/4 at 96, A4 throughout; bar 3:
// five-beat bar at 60, G4 throughout. A slot lasts 1/16 s in bar 1, 5/64 s
// in bar 2 and 1/8 s in bar 3, so bar 2 begins at 2 s and bar 3 at 3.875 s;
// the song ends at 6.375 s.
SmallScore fixture_score() {
  SmallScore s;
  s.add(bar_of(120, 4.0f, {{1, 8, "O4C "}, {9, 8, "O4E "}}), bar_of(120, 4.0f, {{1, 32, "O3C "}}));
  s.add(bar_of(96, 3.0f, {{1, 24, "O4A "}}), bar_of(96, 3.0f));
  s.add(bar_of(60, 2.5f, {{1, 20, "O4G "}}), bar_of(60, 2.5f), -1);
  auto& l = s.tables.lyrics;
  l[1] = "\"Hello" + zef::anchor_text(1, 0);                          // 0 s
  l[2] = "\"$32" + std::string(15, ' ') + "World" + zef::anchor_text(1, 16);  // 0.5 s, centred and coloured
  l[3] = "\"" + pf::sj("さくら") + zef::anchor_text(2, 8);             // 2.3125 s
  l[4] = "\"$00" + zef::anchor_text(3, 6);                            // 4.25 s, the blank entry
  l[5] = "\"end" + zef::anchor_text(3, 10);                           // 4.5 s
  s.tables.header[4] = pf::sj("作曲：山田");
  return s;
}

struct Exported {
  ScratchDir dir{"lyricexport"};
  fs::path song = dir.path() / "song.MDC";
  Exported() { write_bytes(song, fixture_score().file_bytes()); }
  // Runs one export; the output's path, or "" with the failure reported.
  fs::path run(const std::string& mode, const std::string& out_name) {
    const fs::path out = dir.path() / out_name;
    const ProgramRun r = run_program(dir, {mode, song.string(), out.string()});
    EXPECT_EQ(r.status, 0) << mode << ": " << r.err;
    return r.status == 0 ? out : fs::path();
  }
};

// Standard output of a shell command, "" when it could not run.
std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

bool have(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

// ------------------------------------------------------------ karaoke --

TEST(KaraokeExport, MidoReadsTheWordsTrackWithHeadersAndLineMarks) {
  if (!have(python() + " -c 'import mido'")) GTEST_SKIP() << "python3-mido is not installed";
  Exported e;
  const fs::path kar = e.run("--export-kar", "out.kar");
  ASSERT_FALSE(kar.empty());
  // Every text and lyric event with its track, absolute tick and bytes.
  const std::string script =
      "import sys, mido\n"
      "f = mido.MidiFile(sys.argv[1], charset='latin1')\n"
      "print('type', f.type, 'tracks', len(f.tracks), 'division', f.ticks_per_beat)\n"
      "for i, t in enumerate(f.tracks):\n"
      "    now = 0\n"
      "    for m in t:\n"
      "        now += m.time\n"
      "        if m.type in ('text', 'lyrics'):\n"
      "            print(i, m.type, now, m.text.encode('latin1').hex())\n";
  write_bytes(e.dir.path() / "read.py", script);
  const std::vector<std::string> got =
      lines_of(output_of(python() + " '" + (e.dir.path() / "read.py").string() + "' '" + kar.string() + "'"));
  const std::vector<std::string> want = {
      "type 1 tracks 4 division 96",
      // The lyric events of the MIDI export stay in track 1's track.
      "1 lyrics 0 " + hex("Hello"), "1 lyrics 96 " + hex("World"), "1 lyrics 432 " + hex(pf::sj("さくら")),
      "1 lyrics 708 ", "1 lyrics 732 " + hex("end"),
      // The words track: headers, then one event per line at its stamp.
      "3 text 0 " + hex("@KMIDI KARAOKE FILE"), "3 text 0 " + hex("@V0100"), "3 text 0 " + hex("@LJAPN"),
      "3 text 0 " + hex("@Tsong"), "3 text 0 " + hex("Hello"), "3 text 96 " + hex("/World"),
      "3 text 432 " + hex("/" + pf::sj("さくら")), "3 text 732 " + hex("\\end")};
  EXPECT_EQ(got, want);
}

// ---------------------------------------------------------------- lrc --

TEST(LrcExport, FfmpegReadsTheLinesAtTheTimesThePlayerPlaysThem) {
  Exported e;
  const fs::path lrc = e.run("--export-lrc", "out.lrc");
  ASSERT_FALSE(lrc.empty());
  EXPECT_EQ(read_bytes(lrc),
            "[ti:song]\n[re:zef_jq]\n[length:00:06]\n"
            "[00:00.00] <00:00.00> Hello <00:00.50>\n"
            "[00:00.50] <00:00.50> World <00:02.31>\n"
            "[00:02.31] <00:02.31> さくら <00:04.25>\n"
            "[00:04.25]\n"
            "[00:04.50] <00:04.50> end <00:06.38>\n");
  if (!have("ffprobe -version")) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string q = "'" + lrc.string() + "'";
  EXPECT_EQ(lines_of(output_of("ffprobe -v error -show_entries packet=pts_time -of csv=p=0 " + q)),
            (std::vector<std::string>{"0.000000", "0.500000", "2.310000", "4.250000", "4.500000"}));
  EXPECT_EQ(output_of("ffprobe -v error -show_entries format_tags=title -of csv=p=0 " + q), "song\n");
  const std::string srt = output_of("ffmpeg -v error -i " + q + " -f srt -");
  EXPECT_NE(srt.find("00:00:02,310 --> 00:00:04,250\n<00:02.31> さくら <00:04.25>"), std::string::npos) << srt;
}

// ---------------------------------------------------------- ultrastar --

// A reader of the UltraStar grammar: "#TAG:value" lines first, then note
// lines ": start length pitch text" and line breaks "- beat", beats never
// going back, and "E" as the last line.
struct UltraStarSong {
  std::map<std::string, std::string> tags;
  struct Note {
    long start, length;
    int pitch;
    std::string text;
  };
  std::vector<Note> notes;
  std::vector<long> breaks;
  std::string error;
};

UltraStarSong read_ultrastar(const std::string& text) {
  UltraStarSong song;
  bool in_notes = false, ended = false;
  long beat = 0;
  for (const std::string& line : lines_of(text)) {
    if (ended) return song.error = "a line after E: " + line, song;
    if (line.starts_with('#')) {
      const size_t colon = line.find(':');
      if (in_notes || colon == std::string::npos) return song.error = "a misplaced tag: " + line, song;
      song.tags[line.substr(1, colon - 1)] = line.substr(colon + 1);
      continue;
    }
    in_notes = true;
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "E") {
      ended = true;
    } else if (kind == ":") {
      UltraStarSong::Note n;
      if (!(in >> n.start >> n.length >> n.pitch) || in.get() != ' ' || !std::getline(in, n.text) || n.length < 1)
        return song.error = "a bad note line: " + line, song;
      if (n.start < beat) return song.error = "a note that starts before the last one ends: " + line, song;
      beat = n.start + n.length;
      song.notes.push_back(n);
    } else if (kind == "-") {
      long at;
      if (!(in >> at) || at < (song.notes.empty() ? 0 : song.notes.back().start)) return song.error = "a bad break: " + line, song;
      song.breaks.push_back(at);
    } else {
      return song.error = "an unknown line: " + line, song;
    }
  }
  if (!ended) song.error = "no E at the end";
  return song;
}

TEST(UltraStarExport, TheGrammarHoldsAndEveryBeatLandsWhereItsNoteSounds) {
  Exported e;
  const fs::path txt = e.run("--export-ultrastar", "out.txt");
  ASSERT_FALSE(txt.empty());
  const UltraStarSong song = read_ultrastar(read_bytes(txt));
  ASSERT_EQ(song.error, "");
  EXPECT_EQ(song.tags.at("TITLE"), "song");
  EXPECT_EQ(song.tags.at("ARTIST"), "山田") << "the composer's comment line";
  EXPECT_EQ(song.tags.at("MP3"), "out.wav") << "the WAV export beside it";
  const double bpm = std::stod(song.tags.at("BPM"));
  const double gap = std::stod(song.tags.at("GAP")) / 1000.0;
  const double beat = 60.0 / (4.0 * bpm);  // the format counts four beats to each of its BPM

  // When each note of track 1 sounds, from the fixture's bars: start, end (s).
  struct Sounding {
    double start, end;
    int midi;
    const char* text;
  } want[] = {{0.0, 0.5, 60, "Hello"}, {0.5, 1.0, 64, "World"}, {2.0, 3.875, 69, "さくら"}, {3.875, 6.375, 67, "end"}};
  ASSERT_EQ(song.notes.size(), std::size(want));
  for (size_t i = 0; i < song.notes.size(); ++i) {
    const auto& n = song.notes[i];
    EXPECT_NEAR(gap + n.start * beat, want[i].start, beat / 2) << i;
    EXPECT_NEAR(gap + (n.start + n.length) * beat, want[i].end, beat / 2) << i;
    EXPECT_EQ(n.pitch, want[i].midi - 60) << i;
    EXPECT_EQ(n.text, want[i].text) << i;
  }
  // A break before each new line: at the stamp, or where its note starts
  // if that is later; the blank entry ends the line before "end".
  ASSERT_EQ(song.breaks.size(), 3u);
  EXPECT_EQ(song.breaks[0], song.notes[1].start);
  EXPECT_EQ(song.breaks[1], song.notes[2].start);
  EXPECT_EQ(song.breaks[2], song.notes[3].start);
}

TEST(LyricExports, SameStatusesAsTheOtherExports) {
  ScratchDir dir("lyricexport");
  write_bytes(dir.path() / "bad.MDC", "no score here\r\n");
  for (const char* mode : {"--export-kar", "--export-lrc", "--export-ultrastar"}) {
    const fs::path out = dir.path() / "out";
    write_bytes(out, "old");
    const ProgramRun r = run_program(dir, {mode, (dir.path() / "bad.MDC").string(), out.string()});
    EXPECT_EQ(r.status, 1) << mode;
    EXPECT_NE(r.err.find("not a score file"), std::string::npos) << mode << ": " << r.err;
    EXPECT_EQ(read_bytes(out), "old") << mode << ": the old output stays";
  }
}

}  // namespace
}  // namespace formats_test
