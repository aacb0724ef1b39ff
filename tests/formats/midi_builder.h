// Tiny Standard MIDI Files built byte by byte for the import tests: events
// at absolute ticks, sorted and written with delta times, or a track body
// written by hand where the bytes themselves are the point (running
// status, damage).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace midi_build {

inline std::string vlq(uint32_t v) {
  std::string out(1, static_cast<char>(v & 0x7F));
  while ((v >>= 7) != 0) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

inline std::string be(uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

inline std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

class Track {
 public:
  Track& event(long tick, const std::string& data) {
    events_.push_back({tick, static_cast<int>(events_.size()), data});
    return *this;
  }
  Track& note(long on, long off, int key, int channel = 0) {
    event(off, bytes({0x80 | channel, key, 0}));  // offs first where a note ends as the next begins
    return event(on, bytes({0x90 | channel, key, 100}));
  }
  Track& meta(long tick, int type, const std::string& data) {
    return event(tick, bytes({0xFF, type}) + vlq(static_cast<uint32_t>(data.size())) + data);
  }
  Track& tempo(long tick, double bpm) { return meta(tick, 0x51, be(static_cast<uint32_t>(60000000.0 / bpm + 0.5), 3)); }
  Track& time(long tick, int num, int den) {
    int shift = 0;
    while ((1 << shift) < den) ++shift;
    return meta(tick, 0x58, bytes({num, shift, 24, 8}));
  }
  Track& key(long tick, int sf) { return meta(tick, 0x59, bytes({sf & 0xFF, 0})); }
  Track& lyric(long tick, const std::string& text) { return meta(tick, 0x05, text); }
  Track& text(long tick, const std::string& text) { return meta(tick, 0x01, text); }
  Track& sysex(long tick, const std::string& data) {
    return event(tick, bytes({0xF0}) + vlq(static_cast<uint32_t>(data.size())) + data);
  }

  // The body: events in time order (notes ending before others begin at
  // the same tick), then the end of the track at `end` or the last event.
  std::string body(long end = 0) const {
    std::vector<Ev> sorted = events_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Ev& a, const Ev& b) {
      if (a.tick != b.tick) return a.tick < b.tick;
      return off(a) > off(b);
    });
    std::string out;
    long now = 0;
    for (const Ev& e : sorted) {
      out += vlq(static_cast<uint32_t>(e.tick - now)) + e.data;
      now = e.tick;
    }
    return out + vlq(static_cast<uint32_t>(std::max(0L, end - now))) + bytes({0xFF, 0x2F, 0});
  }

 private:
  struct Ev {
    long tick;
    int order;
    std::string data;
  };
  static bool off(const Ev& e) { return (static_cast<unsigned char>(e.data[0]) & 0xF0) == 0x80; }
  std::vector<Ev> events_;
};

inline std::string chunk(const std::string& body) { return "MTrk" + be(static_cast<uint32_t>(body.size()), 4) + body; }

// A whole file from finished track bodies.
inline std::string file(int format, int division, const std::vector<std::string>& bodies) {
  std::string out = "MThd" + be(6, 4) + be(static_cast<uint32_t>(format), 2) +
                    be(static_cast<uint32_t>(bodies.size()), 2) + be(static_cast<uint32_t>(division), 2);
  for (const std::string& b : bodies) out += chunk(b);
  return out;
}

}  // namespace midi_build
