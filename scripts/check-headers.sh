#!/usr/bin/env bash
# Compiles every header of src/ on its own: a unit that includes only that
# header, with the flags of its library but without the library's
# precompiled header, so that a header which uses a name it does not
# include itself (and only compiled because the precompiled header held it)
# is found. Exits 1 and names each header that does not compile alone.
#
#   scripts/check-headers.sh [--build DIR] [--jobs N] [HEADER...]
#
# DIR is a configured build folder (default build/, its
# compile_commands.json gives each library's flags); HEADERs (paths under
# src/) limit the check to those. Nothing is written: the compiler only
# checks the syntax.
#
# It parses each header's includes anew, the Qt ones too: some 300 headers
# take about a quarter of an hour of processor time, so it is not part of
# scripts/test.sh; run it after adding or changing includes of a header.
set -euo pipefail
cd "$(dirname "$0")/.."

builddir=build
jobs=2
headers=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) builddir=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) headers+=("$1"); shift ;;
  esac
done
if [ ! -f "$builddir/compile_commands.json" ]; then
  echo "no $builddir/compile_commands.json: configure the build first" >&2
  exit 2
fi
if [ ${#headers[@]} -eq 0 ]; then
  mapfile -t headers < <(find src -name '*.h' | sort)
fi

# One line per header: the header, then the command that checks it.
commands=$(python3 - "$builddir/compile_commands.json" "$PWD" "${headers[@]}" <<'EOF'
import json, os, shlex, sys

database, root, headers = sys.argv[1], sys.argv[2], sys.argv[3:]
# The flags of a library, by its folder, taken from one of its units.
flags = {}
for entry in json.load(open(database)):
    unit = os.path.relpath(entry["file"], root)
    folder = os.path.dirname(unit)
    if not folder.startswith("src/") or folder in flags:
        continue
    words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    kept, skip = [], False
    for word in words[1:]:
        if skip:
            skip = False
        elif word in ("-o", "-c", "-include", "-MT", "-MF", "-x"):
            skip = True
        elif word in ("-MD", "-Winvalid-pch"):
            pass
        else:
            kept.append(word)
    flags[folder] = [words[0]] + kept
for header in headers:
    header = os.path.relpath(header, root) if os.path.isabs(header) else header
    folder = os.path.dirname(header)
    if folder not in flags:
        print(f"{header}\tno library builds {folder}", file=sys.stderr)
        sys.exit(2)
    include = header[len("src/"):]
    command = flags[folder] + ["-fsyntax-only", "-x", "c++", "-"]
    print(header + "\t" + f"echo '#include \"{include}\"' | " + " ".join(shlex.quote(w) for w in command))
EOF
)

failed=$(mktemp)
trap 'rm -f "$failed"' EXIT
# Each check in its own shell; a header that fails is named with its first
# errors.
printf '%s\n' "$commands" | tr '\n' '\0' | xargs -0 -P "$jobs" -I{} bash -c '
  line="$1"; header=${line%%$'"'"'\t'"'"'*}; command=${line#*$'"'"'\t'"'"'}
  if ! output=$(cd "$2" && eval "$command" 2>&1); then
    printf "%s does not compile on its own:\n%s\n\n" "$header" "$(printf "%s\n" "$output" | head -n 8)"
    echo "$header" >> "$3"
  fi' _ {} "$builddir" "$failed"

if [ -s "$failed" ]; then
  echo "headers that do not compile on their own: $(wc -l < "$failed")"
  sort "$failed"
  exit 1
fi
echo "every header (${#headers[@]}) compiles on its own"
