#!/usr/bin/env bash
# One gallery run of a program for a whole test run (a CTest fixture): the
# tests that look at the pictures of a successful run share it instead of
# each running the gallery again.
#
#   gallery-run.sh PROGRAM BUILD RUN [GALLERY OPTION...]
#
# RUN names the run (its font setup, long data, a window manager); the
# options go to scripts/gallery.sh. The run has a home of its own, empty
# (home/), and none of the XDG folders set, as an ordinary user's run
# would find them. Leaves in BUILD/tests/gallery/RUN/PROGRAM/ the pictures
# (pictures/), the exit code of scripts/gallery.sh (status), its standard
# error (errors) and what it wrote into the home (home-written, one path a
# line); the tests judge them, so this always ends with 0 once the run was
# recorded.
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
home="$dir/home"
mkdir -p "$home"
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$home" \
  "$root/scripts/gallery.sh" "${options[@]}" --build "$build" --out "$dir/pictures" 2>"$dir/errors" || status=$?
(cd "$home" && find . -mindepth 1 | sed 's|^\./||' | sort) >"$dir/home-written"
echo "$status" >"$dir/status"
echo "gallery of $program ($run): exit code $status after $((SECONDS - start)) s"
grep -E '^[0-9]+ windows checked' "$dir/errors" || true
