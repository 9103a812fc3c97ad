#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALV_BUILD_TESTS=OFF -DHALV_BUILD_BENCH=OFF > /dev/null
cmake --build build --target halvorine
exec build/halvorine "$@"
