// The machine the program believes it runs on: screen, keyboard, sound,
// clock, files and outside programs. Every module reaches the world only
// through a Platform, so every module runs headless in a test.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace pf {

// Special keys arrive as CHR(0) + CHR(code).
namespace key {
constexpr char kEsc = 27, kReturn = 13, kTab = 9, kBackSpace = 8;
constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
constexpr int kRollDown = 73, kRollUp = 81, kDel = 83, kHome = 71;
constexpr int kCtrlHome = 119, kHelp = 79;
constexpr int kF1 = 59;        // f1..f10 = 59..68
constexpr int kShiftF1 = 84;   // SHIFT+f1..f5 = 84..88
inline std::string special(int code) { return std::string{'\0', static_cast<char>(code)}; }
// The code of a special key string, or -1 for an ordinary one.
inline int code_of(const std::string& k) {
  return (k.size() == 2 && k[0] == '\0') ? static_cast<unsigned char>(k[1]) : -1;
}
}  // namespace key

// Keys that a playback run traps while sound plays.
enum class Trap { Esc, Blank, Return };

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Never waits: "" when no key is waiting.
  virtual std::string read() = 0;
  // True when a key is waiting (it stays waiting).
  virtual bool key_waiting() = 0;
  // Key traps of a playback run: while armed, ESC, blank and RETURN no
  // longer reach read(); take_trap reports (and clears) one that fired.
  virtual void arm_traps(bool on) = 0;
  virtual std::optional<Trap> take_trap() = 0;
};

class Sound {
 public:
  virtual ~Sound() = default;
  virtual void beep() = 0;
  // One music-macro string ("L64", "T120", "O4C+", "P64 "). Returns when
  // it is due to have sounded: the only pacing of a playback run.
  virtual void play(std::string_view mml) = 0;
  // Drops whatever is queued (a run that was stopped).
  virtual void stop() = 0;
  // A note heard as it is written: one note's play string ("O2C+"),
  // sounded for `length_us` microseconds in the play voice. It never
  // waits and takes no sound time; a new preview replaces it and the next
  // key cuts it short. A service that cannot sound it does nothing.
  virtual void preview(std::string_view mml, int64_t length_us) {
    (void)mml;
    (void)length_us;
  }
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string time_of_day() = 0;  // "HH:MM:SS"
  virtual std::string date() = 0;         // "YYYY-MM-DD"
  // Pause up to `seconds`, ended early by a key, which stays waiting.
  virtual void pause(double seconds) = 0;
  // A short fixed delay (the fade-in step of the title).
  virtual void delay_ms(int ms) = 0;
  // Milliseconds of real time from some fixed moment, never going back: the
  // host's steady clock on every machine, the headless one included (its
  // sound time says nothing about how long a run really takes).
  virtual int64_t steady_ms();
};

// Runs an outside program and waits for it. argv[0] is looked up on PATH;
// no shell is involved. Returns the exit status, or -1 when it could not
// be started.
class Process {
 public:
  virtual ~Process() = default;
  virtual int run(const std::vector<std::string>& argv) = 0;
};

// The machine as a whole. The backends fill it in; `idle` is what a key-poll
// loop calls between reads so that it never spins the CPU.
struct Platform {
  Screen screen;
  Keyboard* keys = nullptr;
  Sound* sound = nullptr;
  Clock* clock = nullptr;
  Process* process = nullptr;
  // Presents the screen if it changed and waits briefly for events.
  virtual void idle() = 0;
  virtual ~Platform() = default;

  // Blocks (calling idle) until a key arrives; convenience for dialogs that
  // do not run the clock while they wait.
  std::string wait_key();

  // The window's title (Shift-JIS); the headless machine only keeps it.
  virtual void set_title(const std::string& title) { title_ = title; }
  const std::string& title() const { return title_; }

 private:
  std::string title_;
};

// How the program ends from anywhere: thrown, caught in main, which writes
// the harness's final snapshot and exits with the status.
struct ProgramExit {
  int status;
};

}  // namespace pf

namespace pf {

// Thrown by Keyboard::read, Platform::idle and Sound::play when the user
// closed the window or the process got SIGTERM or SIGHUP: the program ends
// as the quit dialog's "end at once" does, after rescuing unsaved work.
struct CloseRequested {};

}  // namespace pf
