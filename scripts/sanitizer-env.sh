# Sourced by scripts/test.sh and scripts/fuzz.sh: how the sanitized build is
# configured and how its programs run, kept in one place so that the tests and
# the fuzz targets run alike.

_halv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The sanitized build: clang, AddressSanitizer, UndefinedBehaviorSanitizer and
# the fuzzer's coverage in the libraries. -O1 with line tables only: reports
# keep file and line, the build costs far less than -O2 with debug information,
# and the sanitized code still runs fast enough for the whole suite. The
# test and benchmark sources are compiled at -O0 (the code under test keeps
# -O1 in the libraries): their compile took half of the build at -O1. lld
# links each program in a third of the time the default linker takes.
HALV_SANITIZED_CMAKE_ARGS=(
  -G Ninja -DCMAKE_CXX_COMPILER=clang++
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
  -DHALV_TEST_COMPILE_OPTIONS=-O0
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
  -DHALV_SANITIZE=ON -DHALV_BUILD_FUZZ=ON -DHALV_WARNINGS_AS_ERRORS=ON
  -DHALV_PRECOMPILED_HEADERS=ON
)

# Leaks are reported (and fail the program), a failed allocation returns null
# to the code that asked for it (the readers refuse sizes they cannot get),
# and the first report stops the program. intercept_tls_get_addr=0: see
# fuzz/sanitizeroptions.cpp (the leak check of clang 14's runtime dies on a
# library's dynamic TLS block otherwise); the test programs do not link that
# file, so the option is given here for every sanitized program.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Suppressions only for what the window system's libraries keep for the
# life of the process (fuzz/lsan.supp says which and why).
export LSAN_OPTIONS=suppressions=$_halv_root/fuzz/lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen
unset _halv_root
