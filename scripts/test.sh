#!/usr/bin/env bash
# Sets up the machine, builds everything with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHALV_BUILD_TESTS=ON -DHALV_BUILD_BENCH=ON -DHALV_WARNINGS_AS_ERRORS=ON > /dev/null
cmake --build build-test -j "$jobs"
cd build-test
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$jobs" --timeout 300
