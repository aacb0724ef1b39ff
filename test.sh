#!/bin/bash
# Installs what is missing, builds everything and runs every test.
#   ./test.sh             the normal build, in build/
#   ./test.sh --sanitize  the same with AddressSanitizer and UBSan, in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"
bash .ci/install-packages
dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DZEF_SANITIZE=ON -DZEF_BENCH=OFF)
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
cd "$dir"
# One test at a time: some tests share a scratch folder per fixture.
ctest --output-on-failure
