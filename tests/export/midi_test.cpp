// The exported Standard MIDI File, read back by a small reader of its own
// that knows nothing of how the writer works: chunks, delta times, events.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "core/score.h"
#include "export/midi.h"
#include "files/tables.h"

namespace {

struct MidiEvent {
  long tick;
  int status;               // 0x80 / 0x90 with channel, or 0xFF for meta
  int meta_type = -1;
  std::string data;         // meta data or the two data bytes
};

struct MidiFile {
  int format = -1, tracks = -1, division = -1;
  std::vector<std::vector<MidiEvent>> track;
};

class Reader {
 public:
  explicit Reader(const std::string& s) : s_(s) {}
  uint32_t be(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | byte();
    return v;
  }
  uint32_t vlq() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const int b = byte();
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    throw std::runtime_error("variable length quantity too long");
  }
  int byte() {
    if (pos_ >= s_.size()) throw std::runtime_error("past the end");
    return static_cast<unsigned char>(s_[pos_++]);
  }
  std::string take(size_t n) {
    if (pos_ + n > s_.size()) throw std::runtime_error("past the end");
    std::string out = s_.substr(pos_, n);
    pos_ += n;
    return out;
  }
  size_t pos() const { return pos_; }

 private:
  const std::string& s_;
  size_t pos_ = 0;
};

MidiFile parse(const std::string& bytes) {
  Reader r(bytes);
  MidiFile f;
  if (r.take(4) != "MThd" || r.be(4) != 6) throw std::runtime_error("no header");
  f.format = static_cast<int>(r.be(2));
  f.tracks = static_cast<int>(r.be(2));
  f.division = static_cast<int>(r.be(2));
  for (int t = 0; t < f.tracks; ++t) {
    if (r.take(4) != "MTrk") throw std::runtime_error("no track chunk");
    const size_t end = r.be(4) + r.pos();
    std::vector<MidiEvent> events;
    long tick = 0;
    bool ended = false;
    while (r.pos() < end) {
      tick += r.vlq();
      const int status = r.byte();
      if (status == 0xFF) {
        const int type = r.byte();
        const std::string data = r.take(r.vlq());
        events.push_back({tick, status, type, data});
        if (type == 0x2F) ended = true;
      } else if ((status & 0xE0) == 0x80) {
        events.push_back({tick, status, -1, r.take(2)});
      } else {
        throw std::runtime_error("unexpected status byte");
      }
    }
    if (!ended || r.pos() != end) throw std::runtime_error("track without its end");
    f.track.push_back(events);
  }
  return f;
}

// A fixture score: bar 1 4/4 at tempo 120 in G major with C4 for a quarter
// and E4 for an eighth in track 1; bar 2 5/4 at tempo 96 with a note held
// over from bar 1 in track 2; bar 3 3/4 in F major.
struct Fixture {
  zef::Score score;
  zef::FileTables tables;
  Fixture() {
    std::string b1 = zef::tempo_cell(120) + zef::fill_bar(4.0f), b1t2 = b1;
    for (int k = 1; k <= 8; ++k) b1.replace(4 * k, 4, "O4C ");
    for (int k = 9; k <= 12; ++k) b1.replace(4 * k, 4, "O4E ");
    for (int k = 25; k <= 32; ++k) b1t2.replace(4 * k, 4, "O3F+");
    zef::store_bar(score, 1, b1, b1t2);
    std::string b2 = zef::tempo_cell(96) + zef::fill_bar(2.5f), b2t2 = b2;
    for (int k = 1; k <= 4; ++k) b2t2.replace(4 * k, 4, "O3F+");
    b2.replace(4 * 20, 4, "O5B-");
    zef::store_bar(score, 2, b2, b2t2);
    zef::store_bar(score, 3, zef::tempo_cell(96) + zef::fill_bar(3.0f), zef::tempo_cell(96) + zef::fill_bar(3.0f));
    score.key_signature[1] = 1;
    score.key_signature[2] = 1;
    score.key_signature[3] = -1;
    tables.lyrics[1] = "\"Hello" + std::string("1  ") + "0 ";
    tables.lyrics[2] = "\"$32World" + std::string("1  ") + "17";
    tables.lyrics[3] = "\"$00" + std::string("2  ") + "40";
  }
};

std::vector<MidiEvent> of_kind(const std::vector<MidiEvent>& events, int status_or_meta) {
  std::vector<MidiEvent> out;
  for (const auto& e : events)
    if ((status_or_meta < 0x100 && (e.status & 0xF0) == status_or_meta && e.status != 0xFF) ||
        (status_or_meta >= 0x100 && e.status == 0xFF && e.meta_type == status_or_meta - 0x100))
      out.push_back(e);
  return out;
}

}  // namespace

TEST(MidiNote, WrittenPitchWithMarksAndShift) {
  EXPECT_EQ(zef::midi_note_of("O4A ", 0), 69);
  EXPECT_EQ(zef::midi_note_of("O4C ", 0), 60);
  EXPECT_EQ(zef::midi_note_of("O4C-", 0), 59);
  EXPECT_EQ(zef::midi_note_of("O4B+", 0), 72);
  EXPECT_EQ(zef::midi_note_of("O3F+", 1), 66);
  EXPECT_EQ(zef::midi_note_of("P64 ", 0), -1);
  EXPECT_EQ(zef::midi_note_of("T120", 0), -1);
}

TEST(MidiExport, ChunkLayoutTempoTimeAndKeyChanges) {
  Fixture fx;
  const MidiFile f = parse(zef::score_to_midi(fx.score, fx.tables, 3, 0));
  EXPECT_EQ(f.format, 1);
  ASSERT_EQ(f.tracks, 3);
  EXPECT_EQ(f.division % 8, 0) << "one slot is a whole number of ticks";
  const long slot = f.division / 8;

  const auto tempos = of_kind(f.track[0], 0x100 + 0x51);
  ASSERT_EQ(tempos.size(), 2u) << "tempo 96 holds from bar 2 on";
  EXPECT_EQ(tempos[0].tick, 0);
  EXPECT_EQ(tempos[0].data, std::string("\x07\xA1\x20", 3));  // 500 000 µs
  EXPECT_EQ(tempos[1].tick, 32 * slot);
  EXPECT_EQ(tempos[1].data, std::string("\x09\x89\x68", 3));  // 625 000 µs

  const auto times = of_kind(f.track[0], 0x100 + 0x58);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_EQ(times[0].data.substr(0, 2), std::string("\x04\x02", 2));
  EXPECT_EQ(times[1].data.substr(0, 2), std::string("\x05\x03", 2)) << "5/4 bars are written as 5/8";
  EXPECT_EQ(times[2].tick, 52 * slot);
  EXPECT_EQ(times[2].data.substr(0, 2), std::string("\x03\x02", 2));

  const auto keys = of_kind(f.track[0], 0x100 + 0x59);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].data, std::string("\x01\x00", 2));
  EXPECT_EQ(keys[1].tick, 52 * slot);
  EXPECT_EQ(keys[1].data, std::string("\xFF\x00", 2));
}

TEST(MidiExport, RunsOfEqualCellsAreOneNoteEvenAcrossBarLines) {
  Fixture fx;
  const MidiFile f = parse(zef::score_to_midi(fx.score, fx.tables, 3, 0));
  const long slot = f.division / 8;
  const auto on1 = of_kind(f.track[1], 0x90), off1 = of_kind(f.track[1], 0x80);
  ASSERT_EQ(on1.size(), 3u);
  EXPECT_EQ(on1[0].tick, 0);
  EXPECT_EQ(static_cast<unsigned char>(on1[0].data[0]), 60);
  EXPECT_EQ(off1[0].tick, 8 * slot);
  EXPECT_EQ(static_cast<unsigned char>(on1[1].data[0]), 64);
  EXPECT_EQ(on1[1].tick, 8 * slot);
  EXPECT_EQ(off1[1].tick, 12 * slot) << "a rest cell ends the note";
  EXPECT_EQ(static_cast<unsigned char>(on1[2].data[0]), 82);  // B-flat 5
  EXPECT_EQ(on1[2].tick, 51 * slot);
  EXPECT_EQ(off1[2].tick, 52 * slot);

  const auto on2 = of_kind(f.track[2], 0x90), off2 = of_kind(f.track[2], 0x80);
  ASSERT_EQ(on2.size(), 1u);
  EXPECT_EQ(static_cast<unsigned char>(on2[0].data[0]), 54);  // F-sharp 3
  EXPECT_EQ(on2[0].tick, 24 * slot);
  EXPECT_EQ(off2[0].tick, 36 * slot) << "held from bar 1 into bar 2";
}

TEST(MidiExport, LyricsAtTheirAnchorsWithoutDisplayControl) {
  Fixture fx;
  const MidiFile f = parse(zef::score_to_midi(fx.score, fx.tables, 3, 0));
  const long slot = f.division / 8;
  const auto lyrics = of_kind(f.track[1], 0x100 + 0x05);
  ASSERT_EQ(lyrics.size(), 3u);
  EXPECT_EQ(lyrics[0].data, "Hello");
  EXPECT_EQ(lyrics[0].tick, 0);
  EXPECT_EQ(lyrics[1].data, "World");
  EXPECT_EQ(lyrics[1].tick, 17 * slot / 2) << "two note bytes per slot";
  EXPECT_EQ(lyrics[2].data, "") << "a blank entry is an empty lyric";
  EXPECT_EQ(lyrics[2].tick, 32 * slot + 20 * slot) << "an anchor past the bar stops at its end";
}

TEST(MidiExport, OctaveShiftMovesEveryNote) {
  Fixture fx;
  const MidiFile f = parse(zef::score_to_midi(fx.score, fx.tables, 3, -1));
  EXPECT_EQ(static_cast<unsigned char>(of_kind(f.track[1], 0x90)[0].data[0]), 48);
}
