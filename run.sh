#!/bin/bash
# Installs what is missing, builds the editor, and starts it on the shipped
# default configuration. Run from anywhere; the editor runs in the
# repository's root, where data/ holds its files and songs/ its scores.
set -euo pipefail
cd "$(dirname "$0")"
bash .ci/install-packages --editor
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEF_TESTS=OFF -DZEF_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)"
# The shipped configuration keeps scores, lyrics and the reader's
# temporary file in songs/.
mkdir -p songs
exec ./build/zef_jq "$@" data/ZEF_JQ.CFG
