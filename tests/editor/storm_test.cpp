// A storm of random editing keys. After every key the score and the edit
// state must be whole; every so often the picture on screen must be the one
// a full redraw of the bar page gives. ZEF_STORM_KEYS sets the number of
// keys (a few thousand by default), ZEF_STORM_SEED the seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <sstream>

#include "display/GAMEN.h"
#include "rig.h"

namespace zef::test {
namespace {

// Every key of the editing loop but ESC and HELP (they open windows that
// wait for keys of their own), a few keys the editor ignores, and extra
// weight on the keys that move on through the score.
std::vector<std::string> storm_keys() {
  std::vector<std::string> keys;
  for (char c : std::string("\r1234567890 *^/vVSs+-=OoWwJjKkLl,.\b\txZ#"))
    keys.emplace_back(1, c);
  for (int code : {pf::key::kDel, pf::key::kRollDown, pf::key::kRollUp, pf::key::kHome,
                   pf::key::kCtrlHome, pf::key::kUp, pf::key::kDown, pf::key::kLeft,
                   pf::key::kRight, 100})
    keys.push_back(special(code));
  for (int k = 1; k <= 10; ++k) keys.push_back(f(k));
  for (int k = 1; k <= 5; ++k) keys.push_back(shift_f(k));
  for (int i = 0; i < 3; ++i) {
    keys.push_back(kRollDown);
    keys.push_back("0");
    keys.push_back(kRight);
  }
  return keys;
}

bool valid_cell(const std::string& c) {
  if (c == kEmptyCell) return true;
  return c.size() == 4 && c[0] == 'O' && c[1] >= '0' && c[1] <= '8' &&
         std::string("CDEFGAB").find(c[2]) != std::string::npos &&
         (c[3] == '+' || c[3] == '-' || c[3] == ' ');
}

bool valid_tempo_cell(const std::string& c) {
  if (c.size() != 4 || c[0] != 'T') return false;
  const int t = value_of(c.substr(1));
  return t >= 35 && t <= 240 && tempo_cell(t) == c;
}

testing::AssertionResult whole(const Rig& r) {
  const EditState& ed = r.ed;
  std::ostringstream bad;
  if (ed.last_bar < 1 || ed.last_bar > kMaxBar) bad << "last bar " << ed.last_bar << "; ";
  if (ed.current_bar < 1 || ed.current_bar > ed.last_bar)
    bad << "current bar " << ed.current_bar << "; ";
  const int initialised = std::min<int>(ed.last_bar + 1, kMaxBar);
  for (int b = 1; b <= initialised && bad.str().empty(); ++b) {
    const std::string& one = bar_string(r.score, b, 1);
    const std::string& two = bar_string(r.score, b, 2);
    const std::set<size_t> layouts{68, 84, 100, 132};
    if (!layouts.count(one.size()) || one.size() != two.size()) {
      bad << "bar " << b << " lengths " << one.size() << "/" << two.size() << "; ";
      break;
    }
    if (one.substr(0, 4) != two.substr(0, 4) || !valid_tempo_cell(one.substr(0, 4)))
      bad << "bar " << b << " tempo cells " << one.substr(0, 4) << "/" << two.substr(0, 4) << "; ";
    for (size_t i = 4; i < one.size(); i += 4)
      if (!valid_cell(one.substr(i, 4)) || !valid_cell(two.substr(i, 4))) {
        bad << "bar " << b << " cell " << i / 4 << "; ";
        break;
      }
  }
  for (int b : {301, 302})
    if (!bar_string(r.score, b, 1).empty()) bad << "spare bar " << b << " written; ";
  if (ed.current_track != 1 && ed.current_track != 2) bad << "track " << ed.current_track << "; ";
  if (bad.str().empty()) {
    const float beats = beats_of(bar_string(r.score, ed.current_bar, 1));
    if (ed.beats != beats) bad << "beats " << ed.beats << " for a bar of " << beats << "; ";
    if (ed.cursor_slot < 1 || ed.cursor_slot > slot_count(beats))
      bad << "cursor slot " << ed.cursor_slot << "; ";
  }
  const int p = ed.cursor_position, s = ed.octave_shift;
  if (p < -19 || p > 19 || s < -1 || s > 2 || (s >= 1 && p < 13) || (s == -1 && p > -13))
    bad << "cursor position " << p << " with shift " << s << "; ";
  if (ed.accidental_mode < -1 || ed.accidental_mode > 2) bad << "accidental mode; ";
  for (int k = 1; k <= 5; ++k) {
    const std::string& m = ed.bookmarks[static_cast<size_t>(k)];
    if (!m.empty() && (value_of(m) < 1 || value_of(m) > kMaxBar || std::to_string(value_of(m)) != m))
      bad << "bookmark " << k << " '" << m << "'; ";
  }
  const std::string& back = ed.bookmarks[6];
  if (!back.empty() && back != " " + std::to_string(value_of(back))) bad << "return bar; ";
  if (bad.str().empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << bad.str();
}

// The staff area as it is, with the cursor taken off, against a full redraw
// of the same bar on a second machine.
testing::AssertionResult picture_in_step(Rig& r, Rig& reference) {
  if (r.ed.cursor_saved == 1)
    put_cursor_background(r.ws, r.ed.previous_cursor_slot, r.ed.previous_cursor_position);
  reference.score = r.score;
  reference.ed = r.ed;
  bar_page_redraw(reference.ws);
  int differing = 0, first_x = 0, first_y = 0;
  for (int y = 30; y <= 367; ++y)
    for (int x = 12; x <= 628; ++x)
      if (r.pixel(x, y) != reference.pixel(x, y) && differing++ == 0) {
        first_x = x;
        first_y = y;
      }
  if (differing == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << differing << " pixels differ, the first at (" << first_x
                                     << ", " << first_y << ")";
}

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

TEST(KeyStorm, ScoreStateAndPictureStayWhole) {
  const long count = env_number("ZEF_STORM_KEYS", 4000);
  const unsigned seed = static_cast<unsigned>(env_number("ZEF_STORM_SEED", 20260101));
  Rig r;
  Rig reference;
  // Start from bars of every layout; new bars take the layout of the last.
  r.lay_out({4.0f, 2.0f, 3.0f, 2.5f}, 9);
  r.score.key_signature[2] = 1;
  r.score.key_signature[3] = -6;
  r.score.key_signature[5] = 5;
  const std::vector<std::string> keys = storm_keys();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<size_t> pick(0, keys.size() - 1);
  int highest = 0;
  std::string recent;
  for (long i = 0; i < count; ++i) {
    const std::string& k = keys[pick(rng)];
    recent = (recent.size() > 200 ? recent.substr(recent.size() - 200) : recent) + " " +
             std::to_string(k.size() == 2 ? 1000 + static_cast<unsigned char>(k[1])
                                          : static_cast<unsigned char>(k[0]));
    r.press(k);
    ASSERT_TRUE(whole(r)) << "after key " << i << " (seed " << seed << "), recent keys" << recent;
    highest = std::max<int>(highest, r.ed.last_bar);
    if (i % 64 == 63)
      ASSERT_TRUE(picture_in_step(r, reference))
          << "after key " << i << " in bar " << r.ed.current_bar << " (seed " << seed
          << "), recent keys" << recent;
  }
  EXPECT_TRUE(picture_in_step(r, reference));
  std::printf("%ld keys, seed %u, last bar reached %d, beeps %d\n", count, seed, highest,
              r.counter.beeps);
}

}  // namespace
}  // namespace zef::test
