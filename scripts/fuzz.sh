#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (address and undefined-behaviour
# sanitizers on) in build-fuzz/ and runs each for a bounded time from its seed
# corpus. Exits non-zero when a fuzzer finds a crash.
#
#   scripts/fuzz.sh [seconds-per-fuzzer]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}

scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DTALMARO_FUZZ=ON -DTALMARO_WERROR=OFF -DTALMARO_BUILD_TESTS=OFF -DTALMARO_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
status=0
shopt -s nullglob
for fuzzer in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$fuzzer")
  work=$(mktemp -d)
  seeds=fuzz/corpus/$name
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  echo "fuzzing $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -max_len=70000 -print_final_stats=0 -artifact_prefix="$work/" "$work" \
       >"$work/log" 2>&1; then
    echo "FAILED: $name"; tail -n 60 "$work/log"; status=1
  else
    echo "ok: $name ($(grep -c '' "$work/log") log lines)"
  fi
  rm -rf "$work"
done
exit $status
