#!/usr/bin/env bash
# Sets up the machine, builds everything once with warnings as errors, clang,
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, runs every
# test in that build (the window tests too, offscreen and under Xvfb) and then
# every fuzz target over its seeds and a fixed number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The layers' include directions hold before anything is built.
python3 scripts/check-layers.py
jobs=$(nproc)
. scripts/sanitizer-env.sh

# One build serves the tests, the benchmarks (built so that they keep
# compiling, not run here) and the fuzz targets. Each test program runs as 8
# ctest tests that share its cases out: a sanitized process takes a second or
# more to start, too much to start one per case.
cmake -S . -B build-test "${HALV_SANITIZED_CMAKE_ARGS[@]}" \
  -DHALV_BUILD_TESTS=ON -DHALV_BUILD_BENCH=ON -DHALV_TEST_SHARDS=8 > /dev/null
cmake --build build-test -j "$jobs"
# One more job than cores: the window tests wait on their own X servers.
(cd build-test && ctest --output-on-failure -j "$((jobs + 1))")

FUZZ_BUILD_DIR=build-test bash scripts/fuzz.sh
