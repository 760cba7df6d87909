#!/usr/bin/env bash
# The test command: installs what is missing, configures, builds and runs
# every test through CTest, then prints CTest's summary. Exits non-zero on any
# failure.
#
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
builddir=build
extra=()
for arg in "$@"; do
  case "$arg" in
    # The sanitizer build skips the benchmarks (they are built by the plain
    # build) and optimises lightly with line tables only, to keep CI short.
    --sanitize) sanitize=ON; builddir=build-asan
                extra=(-DTALMARO_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG") ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh

# The house style is checked first but does not stop the build: the tests
# still run and the command fails at the end.
format_status=0
scripts/format.sh --check || format_status=$?

jobs=$(nproc)
cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALMARO_SANITIZE="$sanitize" -DTALMARO_BUILD_TESTS=ON -DTALMARO_BUILD_BENCH=ON "${extra[@]}" >/dev/null
cmake --build "$builddir" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# With the sanitizers on, the fuzz programs also run for a short while
# (before the tests, so that CTest's summary closes the output).
fuzz_status=0
if [ "$sanitize" = ON ]; then
  scripts/fuzz.sh "${TALMARO_FUZZ_SECONDS:-20}" || fuzz_status=$?
fi

test_status=0
(cd "$builddir" && ctest --output-on-failure -j "$jobs" --timeout 600) || test_status=$?
[ "$fuzz_status" -eq 0 ] || echo "fuzzing found a fault (see above)"
[ "$format_status" -eq 0 ] || echo "some sources are not formatted (see the format check above)"
[ "$test_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ] && [ "$format_status" -eq 0 ]
