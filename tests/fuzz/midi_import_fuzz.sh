#!/usr/bin/env bash
# Runs the MIDI import's libFuzzer harness in the fuzz build ($1) for $2
# seconds over a seed corpus of exported MIDI and karaoke files. Fails on
# any crash, leak, timeout (1 s per input) or out-of-memory (2 GB).
set -euo pipefail
build="$1"
seconds="$2"
cmake --build "$build" -j"$(nproc)" --target midi_import_fuzz midi_seed_corpus
corpus="$build/midi-corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
"$build/tests/fuzz/midi_seed_corpus" "$corpus"
"$build/tests/fuzz/midi_import_fuzz" "$corpus" -dict=tests/fuzz/midi.dict -max_total_time="$seconds" \
  -timeout=1 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 -artifact_prefix="$build/midi-"
