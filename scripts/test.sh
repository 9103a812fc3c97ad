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

# One sanitized build serves the fuzz targets and the kernel's tests:
# scripts/fuzz.sh builds the program with clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and the fuzzer's coverage in build-fuzz/ and runs
# each target over its seeds and a fixed number of inputs.
bash scripts/fuzz.sh

# The kernel (platform, core, files and the document) runs once more in that
# build. The table-limit cases that fill a table to its end (hundreds of
# thousands of entities, text ids and materials) are left out here: they take
# minutes under the sanitizers and run in the plain pass above.
kernel=(platform core files document)
table_limits='AddEntityCapacity.Holds409600*:AddEntityCapacity.PointTableLimit*'
table_limits+=':AddEntityCapacity.PoolLimit*:TextPoolTest.IdLimit*:TextPoolTest.PoolLimit*'
table_limits+=':MaterialTableTest.GrowsByTenUpToTheLimit'
cmake --build build-fuzz -j "$jobs" --target "${kernel[@]/#/test_}"
(
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  for t in "${kernel[@]}"; do
    build-fuzz/tests/"$t"/test_"$t" --gtest_brief=1 --gtest_filter="-$table_limits"
  done
)
# The macro language's fixture programs (headless) under the sanitizers too.
cmake --build build-fuzz -j "$jobs" --target test_macro_language
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  build-fuzz/tests/macro/language/test_macro_language --gtest_brief=1
