// The music-macro language of the machine's sound service, as the program
// uses it: "L64" (default length), "T120" / "T 96" / "T35 " (tempo in
// quarter notes per minute; blanks only fill out a cell), "O4C+" (octave,
// letter, mark), "P64 " (rest). A few more commands of the same language
// (R rests, lengths and dots after a note, > and <, V) are understood so
// that any well-formed string is sounded sensibly.
#pragma once

#include <string_view>
#include <vector>

#include "platform/sound_time.h"

namespace pf {

// Play octave 2 holds A = 440 Hz.
double note_frequency(int octave, int semitone_from_c);

struct SoundEvent {
  enum class Kind { Note, Rest };
  Kind kind = Kind::Rest;
  double frequency = 0;  // Note only
  SoundTime length;
};

// Keeps the state that play strings carry from one string to the next
// (tempo, default length, octave) and turns each string into the notes
// and rests it sounds.
class PlayInterpreter {
 public:
  std::vector<SoundEvent> feed(std::string_view mml);
  int tempo() const { return tempo_; }
  int default_length() const { return length_; }
  int octave() const { return octave_; }

  // One note of length 1/length (dots extend it) at the current tempo.
  SoundTime note_length(int length, int dots) const;

 private:
  int tempo_ = 120;
  int length_ = 4;
  int octave_ = 4;
};

}  // namespace pf
