#!/usr/bin/env bash
# The gallery: starts TalmaroLVC offline and offscreen on fresh demo data,
# opens every window and saves each as a picture OUT/<window>.png.
#
#   scripts/gallery.sh [--build DIR] [--out OUT]
#
# DIR is the build folder (default build/, built beforehand with the
# targets TalmaroLVC, demodata and audiosim); OUT defaults to DIR/gallery/. The exit
# code is 0 when every window opened; otherwise 1, and the names of the
# windows that did not open are printed on standard error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
out=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    -h | --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "gallery: unknown parameter $1 (see --help)" >&2; exit 2 ;;
  esac
done
build="$(cd "$build" && pwd)"
out="${out:-$build/gallery}"
bin="$build/bin"
for program in TalmaroLVC demodata audiosim; do
  if [[ ! -x "$bin/$program" ]]; then
    echo "gallery: $bin/$program is missing: build the targets TalmaroLVC, demodata and audiosim first" >&2
    exit 2
  fi
done

# A private program folder beside the build's: the program, the files that
# ship beside it, fresh demo data and a private settings mirror, so that
# neither the build's data folder nor the user's settings are touched.
work="$(mktemp -d "$build/gallery-run.XXXXXX")"
server=""
trap '[[ -n "$server" ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
ln "$bin/TalmaroLVC" "$work/TalmaroLVC" 2>/dev/null || cp "$bin/TalmaroLVC" "$work/TalmaroLVC"
for file in "$bin"/*.mld "$bin"/*.INI "$bin"/*.ini; do
  [[ -f "$file" && "$(basename "$file")" != TalmaroLVC.INI ]] && cp "$file" "$work/"
done
"$bin/demodata" --voip "$work/matrix" >/dev/null
# The stand-in audio server on a private runtime folder, so that the VoIP
# panel shows its channels.
runtime="$work/runtime"
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" "$bin/audiosim" </dev/null >"$work/audiosim.out" &
server=$!
for _ in $(seq 100); do
  grep -q '^ready' "$work/audiosim.out" 2>/dev/null && break
  sleep 0.1
done
# Offline: no frame controller is needed.
printf '[REGISTRY]\r\nUPDATED=1\r\n[CONTROLLER]\r\nConnect=0\r\n' >"$work/TalmaroLVC.INI"

# A folder that cannot be made or emptied is reported by the program, which
# then names every window.
mkdir -p "$out" 2>/dev/null || true
rm -f "$out"/*.png 2>/dev/null || true
XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen "$work/TalmaroLVC" --gallery "$out" demo ""
