#!/usr/bin/env bash
# Builds the score reader's libFuzzer harness with clang (ASan + UBSan) and
# runs it for about a minute over a seed corpus of writer-made score files
# and the reader's fixtures. Fails on any crash, leak, timeout (1 s per
# input) or out-of-memory (2 GB).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEF_FUZZ=ON -DZEF_SANITIZE=ON -DZEF_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target score_reader_fuzz score_seed_corpus

corpus="$build/fuzz-corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
"$build/tests/fuzz/score_seed_corpus" "$corpus"
cp tests/files/fixtures/*.MDC "$corpus/"

"$build/tests/fuzz/score_reader_fuzz" "$corpus" \
  -dict=tests/fuzz/score.dict -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
  -max_len=32768 -print_final_stats=1 -artifact_prefix="$build/"
tests/fuzz/midi_import_fuzz.sh "$build" "$(( (seconds + 1) / 2 ))"
