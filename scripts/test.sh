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
    # The sanitizer build is clang's: it skips the benchmarks (they are built
    # by the plain build), optimises lightly with line tables only, and builds
    # the fuzz programs beside the tests on the same libraries, to keep CI
    # short.
    --sanitize) sanitize=ON; builddir=build-asan
                extra=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTALMARO_FUZZ=ON
                       -DTALMARO_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG") ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

# Each phase says how long it took, so that a slow one shows in the log.
phase_start=$SECONDS
phase_done() {
  echo "== $1: $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}

scripts/install-deps.sh
phase_done "dependencies"

# The house style is checked first but does not stop the build: the tests
# still run and the command fails at the end.
format_status=0
scripts/format.sh --check || format_status=$?
phase_done "format check"

jobs=$(nproc)
cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALMARO_SANITIZE="$sanitize" -DTALMARO_BUILD_TESTS=ON -DTALMARO_BUILD_BENCH=ON "${extra[@]}" >/dev/null
cmake --build "$builddir" -j "$jobs"
phase_done "build"

export QT_QPA_PLATFORM=offscreen
# intercept_tls_get_addr=0: the runtime of clang 14 (and of GCC before 14)
# takes a thread-local block of a loaded library (the Firebird client's, Qt's
# plugins') for one of glibc before 2.25 when its address falls at a certain
# offset in a page, reads the two words before it as a range, and the leak
# check at exit then dies scanning that range ("Tracer caught signal 11"). The
# blocks stay reachable through the thread's own storage, which is still
# scanned.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0:suppressions=$PWD/scripts/asan.supp"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# With the sanitizers on, the fuzz programs also run for a short while
# (before the tests, so that CTest's summary closes the output).
fuzz_status=0
if [ "$sanitize" = ON ]; then
  scripts/fuzz.sh --build "$builddir" "${TALMARO_FUZZ_SECONDS:-20}" || fuzz_status=$?
  phase_done "fuzzing"
fi

# Temporary folders (the tests' databases, FTP roots, sockets) go to memory
# where the machine has a tmpfs: the databases' many syncs cost nothing
# there. The folder is the run's own and removed at the end.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm)" = tmpfs ]; then
  TMPDIR=$(mktemp -d /dev/shm/tlm.XXXXXX)
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
# Most tests wait (on servers, the simulated controller, timers) more than
# they compute: twice as many run at once as there are processors. A run
# that finds no test (a build that discovered none) fails instead of passing.
test_status=0
(cd "$builddir" && ctest --output-on-failure --no-tests=error -j "$((2 * jobs))" --timeout 600) || test_status=$?
phase_done "tests"
[ "$fuzz_status" -eq 0 ] || echo "fuzzing found a fault (see above)"
[ "$format_status" -eq 0 ] || echo "some sources are not formatted (see the format check above)"
[ "$test_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ] && [ "$format_status" -eq 0 ]
