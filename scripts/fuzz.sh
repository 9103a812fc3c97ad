#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, writes the seed corpora again and runs every
# target over its seeds plus a fixed number of further inputs, as many
# targets at a time as there are cores.
# A crash, a leak, a failed check, a sanitizer report or a slow input fails
# the script. Options: FUZZ_BUILD_DIR (the sanitized build to use: the test
# command passes its own, build-test, which holds the targets besides the
# tests; default build-fuzz, configured here without the tests), FUZZ_RUNS
# (further inputs per target; the default is set per target below, so that
# all take a minute or two), FUZZ_TARGETS (space-separated names, default
# all).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
. scripts/sanitizer-env.sh
build=${FUZZ_BUILD_DIR:-build-fuzz}
# Inputs per target: the readers that make a whole document per input run
# far fewer inputs a second than the others.
declare -A default_runs=(
  [fuzz_open]=150 [fuzz_contents]=150 [fuzz_settings]=150 [fuzz_hatch]=1000 [fuzz_bitmap]=2000
  [fuzz_animkeys]=5000 [fuzz_viewlayout]=5000 [fuzz_numeric]=20000 [fuzz_compound]=20000
  [fuzz_ascii_drawing]=300 [fuzz_ascii_extents]=5000 [fuzz_ascii_symbol]=2000 [fuzz_ascii_thumbnail]=1000
  [fuzz_oldbinary_drawing]=2000 [fuzz_oldbinary_extents]=5000 [fuzz_oldbinary_symbol]=5000
  [fuzz_oldbinary_thumbnail]=2000 [fuzz_dwg]=100000 [fuzz_dxf_ascii]=2000 [fuzz_dxf_binary]=2000 [fuzz_dxf_groups]=1000000
  [fuzz_macro]=20000
  [fuzz_avi]=20000
  [fuzz_pcx]=20000 [fuzz_psd]=20000 [fuzz_pict]=20000 [fuzz_tga]=20000 [fuzz_pcd]=1000 [fuzz_wmfimage]=5000 [fuzz_image]=5000
  [fuzz_wmf]=20000 [fuzz_hpgl]=20000 [fuzz_iges]=20000 [fuzz_xyz]=20000 [fuzz_tips]=20000 [fuzz_dgm]=20000
)

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" "${HALV_SANITIZED_CMAKE_ARGS[@]}" -DHALV_BUILD_TESTS=OFF -DHALV_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="${FUZZ_CXX_FLAGS-}" > /dev/null
fi
cmake --build "$build" -j "$jobs" --target fuzz_all

# The checked-in seeds must be what the writers write today.
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
"$build"/fuzz/fuzz_corpus_writer "$seeds" resources/files/HVHATCH.SYS
# The program writes no old binary drawing: those seeds are the reader
# tests' fixtures (tests/files/data/oldbinary/gen_oldbinary.py).
for t in drawing extents symbol thumbnail; do
  mkdir -p "$seeds/fuzz_oldbinary_$t" && cp tests/files/data/oldbinary/*.hw[23] "$seeds/fuzz_oldbinary_$t/"
done
# The hand-made DWG files are the DWG reader tests' fixtures
# (tests/platform/data/dwg/gen_dwg.py).
cp tests/platform/data/dwg/*.dwg "$seeds/fuzz_dwg/"
# DXF seeds: the import tests' fixtures (tests/exchange/fixtures/make_fixtures.py) and the line-type
# template our writer made (resources/files/adinit.dwg).
mkdir -p "$seeds/fuzz_dxf_ascii" "$seeds/fuzz_dxf_binary"
cp tests/exchange/fixtures/r12.dxf tests/exchange/fixtures/r2000.dxf tests/exchange/fixtures/r2018.dxf "$seeds/fuzz_dxf_ascii/"
# and the small files of what other writers' files hold (make_realfile_fixtures.py).
cp tests/exchange/fixtures/realfiles/*.dxf "$seeds/fuzz_dxf_ascii/"
cp resources/files/adinit.dwg "$seeds/fuzz_dxf_ascii/template.dxf"
cp tests/exchange/fixtures/r2000_binary.dxf "$seeds/fuzz_dxf_binary/"
# Macro program seeds: the language tests' fixture programs.
mkdir -p "$seeds/fuzz_macro" && cp tests/macro/language/data/programs/*.tqs tests/macro/language/data/programs/*.TQS "$seeds/fuzz_macro/"
# Metafile, HPGL and XYZ seeds: the foreign-format tests' fixtures
# (tests/exchange/fixtures/make_foreign_fixtures.py, make_peer_fixtures.sh).
mkdir -p "$seeds/fuzz_wmf" "$seeds/fuzz_hpgl" "$seeds/fuzz_xyz"
cp tests/exchange/fixtures/foreign/*.wmf "$seeds/fuzz_wmf/"
cp tests/exchange/fixtures/foreign/*.plt "$seeds/fuzz_hpgl/"
cp tests/exchange/fixtures/foreign/*.xyz "$seeds/fuzz_xyz/"
# IGES seeds: the import tests' fixtures, written apart from the program
# (make_iges_fixtures.py) and by OpenCASCADE (make_peer_fixtures.sh),
# damaged ones among them, beside our export that the corpus writer wrote.
cp tests/exchange/fixtures/foreign/*.igs "$seeds/fuzz_iges/"
for f in tests/exchange/fixtures/foreign/damaged/*.igs; do cp "$f" "$seeds/fuzz_iges/damaged-$(basename "$f")"; done
# Hand-made seeds that no writer makes stand in the corpus itself: the key
# and menu files' damaged and plain cases, the DXF groups' values and the
# command-file seeds.
cp -r fuzz/corpus/fuzz_keyfile fuzz/corpus/fuzz_menuscript fuzz/corpus/fuzz_dxf_groups "$seeds/"
cp fuzz/corpus/fuzz_macro/h3m_*.h3m "$seeds/fuzz_macro/"
# The picture readers' seeds that ImageMagick made (fuzz/make_image_seeds.sh).
for f in fuzz/corpus/fuzz_*/magick*; do
  t=$(basename "$(dirname "$f")")
  mkdir -p "$seeds/$t" && cp "$f" "$seeds/$t/"
done
if ! diff -r "$seeds" fuzz/corpus > /dev/null; then
  echo "fuzz/corpus differs from what fuzz_corpus_writer writes; run:" >&2
  echo "  $build/fuzz/fuzz_corpus_writer fuzz/corpus resources/files/HVHATCH.SYS" >&2
  echo "  cp tests/macro/language/data/programs/*.{tqs,TQS} fuzz/corpus/fuzz_macro/" >&2
  diff -rq "$seeds" fuzz/corpus >&2 || true
  exit 1
fi

# Real drawings by other people: a fixed list from the sample library of
# Debian's librecad-data, copied from where the package installs it into the
# DXF targets' scratch corpora (nothing is fetched, nothing is checked in).
library=/usr/share/librecad/library
real_files=(algoritm/alg16.dxf elektro/dev/dev23.dxf sheets/A1_1_draw.dxf misc/tux.dxf misc/screw.dxf
            templates/empty.dxf plan/vegetation/v1.dxf)
if [ -d "$library" ]; then
  mkdir -p "$seeds/run-fuzz_dxf_ascii/corpus"
  for f in "${real_files[@]}"; do cp "$library/$f" "$seeds/run-fuzz_dxf_ascii/corpus/real-${f//\//-}"; done
else
  echo "fuzz_dxf_ascii: no real files among its seeds: $library is not there (librecad-data is not installed)"
fi

targets=${FUZZ_TARGETS:-$(cd fuzz/corpus && ls)}
# One target: its run in its own scratch folder; a failure leaves the marker
# file "failed" beside its log.
run_target() {
  local t=$1 work="$seeds/run-$1"
  local runs=${FUZZ_RUNS:-${default_runs[$t]:-1000}}
  mkdir -p "$work/corpus"
  # New inputs go to a scratch corpus; the checked-in seeds stay as they are.
  # A unit is given 30 s: the targets bound their own work, and a unit of
  # the macro runner takes seconds under the sanitizers on a loaded machine.
  if ! "$build"/fuzz/"$t" -runs="$runs" -seed=1 -timeout=30 -rss_limit_mb=2048 -max_len=65536 \
       -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "fuzz/corpus/$t" \
       > "$work/log" 2>&1; then
    touch "$work/failed"
  fi
}
running=0
for t in $targets; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
wait
failed=()
for t in $targets; do
  work="$seeds/run-$t"
  if [ ! -e "$work/failed" ]; then
    echo "$t: $(grep -E '^Done|stat::number_of_executed_units' "$work/log" | tail -1)"
  else
    echo "$t FAILED:" >&2
    tail -40 "$work/log" >&2
    for a in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*; do
      [ -e "$a" ] && mkdir -p "$build/artifacts" && cp "$a" "$build/artifacts/$t-$(basename "$a")" &&
        echo "input kept as $build/artifacts/$t-$(basename "$a")" >&2
    done
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]}" >&2
  exit 1
fi
