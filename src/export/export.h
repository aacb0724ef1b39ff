// The two command-line modes that turn a score file into something anyone
// can play without the editor: a WAV file of what test play sounds like,
// and a Standard MIDI File with the lyrics. Neither opens a window or the
// sound device.
#pragma once

#include "platform/backend.h"

namespace zef {

// zef_jq --export-wav SONG.MDC OUT.wav [--shift N]
// Returns the exit status: 0 written, 1 a bad or missing score file or an
// output that could not be written (the old OUT.wav is then untouched).
int export_wav(const pf::Options& opt);

// zef_jq --export-midi SONG.MDC OUT.mid [--shift N]; the same statuses.
int export_midi(const pf::Options& opt);

}  // namespace zef
