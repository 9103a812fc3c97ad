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

# After each phase: its wall time and the CPU time of every process it ran
# (the test command has a budget on two cores).
# (times runs in this shell, not in a subshell, to count this shell's
# children.)
phase_wall=$SECONDS
phase_cpu=0
phase_times=$(mktemp)
trap 'rm -f "$phase_times"' EXIT
report_phase() {
  local cpu
  times > "$phase_times"
  cpu=$(awk 'NR == 2 { split($1, u, "m"); split($2, s, "m"); printf "%.0f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$phase_times")
  echo "== $1: $((SECONDS - phase_wall)) s wall, $((cpu - phase_cpu)) s CPU on $jobs cores"
  phase_wall=$SECONDS
  phase_cpu=$cpu
}
report_phase "setup"

# One build serves the tests, the benchmarks (built so that they keep
# compiling, not run here) and the fuzz targets. Each test program runs as 8
# ctest tests that share its cases out: a sanitized process takes a second or
# more to start, too much to start one per case.
cmake -S . -B build-test "${HALV_SANITIZED_CMAKE_ARGS[@]}" \
  -DHALV_BUILD_TESTS=ON -DHALV_BUILD_BENCH=ON -DHALV_TEST_SHARDS=8 > /dev/null
cmake --build build-test -j "$jobs"
report_phase "build"
# One more job than cores: the window tests wait on their own X servers.
(cd build-test && ctest --output-on-failure -j "$((jobs + 1))")
report_phase "tests"

FUZZ_BUILD_DIR=build-test bash scripts/fuzz.sh
report_phase "fuzz"
