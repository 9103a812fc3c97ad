#!/usr/bin/env bash
# Sets up the machine, builds everything with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The layers' include directions hold before anything is built.
python3 scripts/check-layers.py
jobs=$(nproc)
# The benchmarks are built (they must keep compiling) but not run here.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHALV_BUILD_TESTS=ON -DHALV_BUILD_BENCH=ON -DHALV_WARNINGS_AS_ERRORS=ON > /dev/null
cmake --build build-test -j "$jobs"
export QT_QPA_PLATFORM=offscreen
(cd build-test && ctest --output-on-failure -j "$jobs" --timeout 300)

# The kernel (core, files and platform) runs once more under AddressSanitizer
# and UndefinedBehaviorSanitizer, every test of it. The document's tests are
# left out until their table-limit cases (hundreds of thousands of entities
# and text ids) run in reasonable time under the sanitizers.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHALV_BUILD_TESTS=ON -DHALV_BUILD_BENCH=OFF -DHALV_WARNINGS_AS_ERRORS=ON \
  -DHALV_SANITIZE=ON > /dev/null
kernel=(platform core files)
cmake --build build-asan -j "$jobs" --target "${kernel[@]/#/test_}"
(
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  for t in "${kernel[@]}"; do build-asan/tests/"$t"/test_"$t" --gtest_brief=1; done
)

# The fuzz targets (fuzz/), each over its seeds and a fixed number of inputs.
bash scripts/fuzz.sh
