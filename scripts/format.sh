#!/usr/bin/env bash
# Formats every C++ source of the tree with the house style (.clang-format).
#
#   scripts/format.sh          rewrite the files in place
#   scripts/format.sh --check  change nothing; list the files that differ
#                              and exit non-zero when there are any
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
for arg in "$@"; do
  case "$arg" in
    --check) check=1 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

command -v clang-format >/dev/null || { echo "clang-format is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }

# The tracked sources when this is a git checkout, else every source below
# the code folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests tools apps bench fuzz -name '*.cpp' -o -name '*.h')
fi
[ ${#files[@]} -gt 0 ] || exit 0

if [ "$check" -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 clang-format -i
  exit 0
fi

# --dry-run names each file that would change; one line per file is enough.
out=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format --dry-run 2>&1 | \
        grep -E '^[^ ]+:[0-9]+:[0-9]+: warning: code should be clang-formatted' | cut -d: -f1 | sort -u || true)
if [ -n "$out" ]; then
  echo "These files are not formatted (run scripts/format.sh):"
  echo "$out" | sed 's/^/  /'
  exit 1
fi
echo "format check: every source is formatted"
