#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (address and undefined-behaviour
# sanitizers on) in build-fuzz/ and runs each for a bounded time from its seed
# corpus, as many at a time as there are processors. Exits non-zero when a
# fuzzer finds a crash.
#
#   scripts/fuzz.sh [--build DIR] [seconds-per-fuzzer]   (default 20)
#
# With --build DIR the fuzz programs of that build folder are run as they are
# (a build configured with -DTALMARO_FUZZ=ON, such as the sanitizer build of
# scripts/test.sh --sanitize); nothing is configured or built.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=20
build=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    *) seconds="$1"; shift ;;
  esac
done

if [[ -z "$build" ]]; then
  build=build-fuzz
  scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DTALMARO_FUZZ=ON -DTALMARO_BUILD_TESTS=OFF \
    -DTALMARO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target fuzzers
fi

export QT_QPA_PLATFORM=offscreen
# See scripts/test.sh for why the runtime must not follow thread-local blocks.
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
shopt -s nullglob
fuzzers=("$build"/fuzz/*_fuzz)
if [[ ${#fuzzers[@]} -eq 0 ]]; then
  echo "no fuzz programs in $build/fuzz (configure it with -DTALMARO_FUZZ=ON)" >&2
  exit 2
fi

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
# One fuzzer from its seeds; its verdict and, on a crash, its log's end go
# to a file of its own, printed when it ends.
run_one() {
  local fuzzer=$1 name work seeds
  name=$(basename "$fuzzer")
  work=$(mktemp -d)
  seeds=fuzz/corpus/$name
  [[ -d "$seeds" ]] && cp -r "$seeds"/. "$work"/
  if "$fuzzer" -max_total_time="$seconds" -max_len=70000 -print_final_stats=0 -artifact_prefix="$work/" "$work" \
       >"$work/log" 2>&1; then
    echo "ok: $name ($(grep -c '' "$work/log") log lines)" >"$results/$name"
  else
    { echo "FAILED: $name"; tail -n 60 "$work/log"; } >"$results/$name"
  fi
  rm -rf "$work"
}

echo "fuzzing ${#fuzzers[@]} programs for ${seconds}s each, $(nproc) at a time"
running=0
for fuzzer in "${fuzzers[@]}"; do
  if [[ $running -ge $(nproc) ]]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$fuzzer" &
  running=$((running + 1))
done
wait

status=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  cat "$results/$name"
  grep -q '^ok: ' "$results/$name" || status=1
done
exit $status
