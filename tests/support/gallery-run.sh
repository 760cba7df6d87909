#!/usr/bin/env bash
# One gallery run of a program for a whole test run (a CTest fixture): the
# tests that look at the pictures of a successful run share it instead of
# each running the gallery again.
#
#   gallery-run.sh PROGRAM BUILD RUN [GALLERY OPTION...]
#
# RUN names the run (its font setup, long data, a window manager); the
# options go to scripts/gallery.sh. Leaves in BUILD/tests/gallery/RUN/PROGRAM/
# the pictures (pictures/), the exit code of scripts/gallery.sh (status) and
# its standard error (errors); the tests judge them, so this always ends
# with 0 once the run was recorded.
set -uo pipefail
program=$1
build=$2
run=$3
shift 3
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir="$build/tests/gallery/$run/$program"
rm -rf "$dir"
mkdir -p "$dir"
options=("$@")
[[ "$program" == TalmaroSetup ]] && options+=(--setup)
status=0
start=$SECONDS
"$root/scripts/gallery.sh" "${options[@]}" --build "$build" --out "$dir/pictures" 2>"$dir/errors" || status=$?
echo "$status" >"$dir/status"
echo "gallery of $program ($run): exit code $status after $((SECONDS - start)) s"
grep -E '^[0-9]+ windows checked' "$dir/errors" || true
