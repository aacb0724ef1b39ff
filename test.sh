#!/bin/bash
# Installs what is missing, builds everything and runs every test.
#   ./test.sh             the normal build, in build/
#   ./test.sh --sanitize  the same with AddressSanitizer and UBSan, in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"
bash .ci/install-packages
# The tests and benchmarks are switched on explicitly: ./run.sh may have
# left build/ configured without them.
dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEF_TESTS=ON -DZEF_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DZEF_SANITIZE=ON -DZEF_TESTS=ON -DZEF_BENCH=OFF)
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
cd "$dir"
# Every scratch folder is unique per process, so the tests run side by
# side. A build that found no test at all is a failure, never a green run.
ctest --output-on-failure --no-tests=error -j "$(nproc)"
