// Keys from a key script. A key is due `wait` ms of sound time after the
// previous key was taken. Reading a key that is not yet due lets time pass
// up to it (the user was waiting); while traps are armed time belongs to
// the music, so a key arrives only when the music reaches it.
#include <cstdio>

#include "platform/close_request.h"
#include "platform/headless/headless.h"
#include "platform/keyboard_names.h"

namespace pf::headless {

ScriptKeyboard::ScriptKeyboard(World& w, std::vector<ScriptStep> script)
    : w_(w), script_(script.begin(), script.end()) {}

void ScriptKeyboard::take_snapshots() {
  while (!script_.empty() && script_.front().kind == ScriptStep::Kind::Snap) {
    w_.snapshot(script_.front().snap);
    script_.pop_front();
  }
}

std::optional<SoundTime> ScriptKeyboard::next_due() {
  take_snapshots();
  if (script_.empty()) return std::nullopt;
  return last_taken_ + SoundTime::millis(script_.front().wait_ms);
}

bool ScriptKeyboard::next_is_due() {
  auto due = next_due();
  return due && *due <= w_.now();
}

std::string ScriptKeyboard::take_next() {
  std::string k = script_.front().key;
  script_.pop_front();
  last_taken_ = w_.now();
  // A note preview lasts until the next key.
  w_.recording.cut_preview();
  return k;
}

void ScriptKeyboard::out_of_keys() {
  w_.snapshot("end");
  w_.end_written = true;
  throw ProgramExit{3};
}

bool ScriptKeyboard::take_composition() {
  if (script_.empty() || script_.front().kind != ScriptStep::Kind::Compose) return false;
  if (text_input_on()) composition_ = {script_.front().key, static_cast<int>(script_.front().key.size())};
  script_.pop_front();
  last_taken_ = w_.now();
  return true;
}

void ScriptKeyboard::text_input(bool on) {
  Keyboard::text_input(on);
  // Leaving the field ends whatever the input method was composing.
  if (!on) composition_ = {};
}

std::string ScriptKeyboard::read() {
  check_close();
  take_snapshots();
  if (!typed_.empty()) {
    std::string k = typed_.front();
    typed_.pop_front();
    note_key_taken();
    return k;
  }
  // No key this time: the field draws the composition, and the next read
  // takes the snapshots written after it.
  if (take_composition()) return "";
  auto due = next_due();
  if (!due) out_of_keys();
  if (w_.now() < *due) {
    if (armed_) return "";
    w_.advance_to(*due);
  }
  std::string k = take_next();
  if (armed_) {
    if (auto t = trap_of(k)) {
      trap_ = *t;
      return "";
    }
  }
  note_key_taken();
  return k;
}

bool ScriptKeyboard::key_waiting() {
  take_snapshots();
  if (!typed_.empty()) return true;
  if (!next_is_due()) return false;
  if (script_.front().kind == ScriptStep::Kind::Compose) return false;
  return !(armed_ && trap_of(script_.front().key));
}

void ScriptKeyboard::arm_traps(bool on) {
  armed_ = on;
  trap_.reset();
}

std::optional<Trap> ScriptKeyboard::take_trap() {
  if (!armed_) return std::nullopt;
  if (trap_) {
    auto t = trap_;
    trap_.reset();
    return t;
  }
  // Keys that come during a run wait in the buffer; the first trap key
  // among those due fires, one per poll.
  while (next_is_due()) {
    if (take_composition()) continue;
    std::string k = take_next();
    if (auto t = trap_of(k)) return t;
    typed_.push_back(k);
  }
  return std::nullopt;
}

}  // namespace pf::headless
