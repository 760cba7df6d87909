#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts the programs
# as far as they go so far.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target TalmaroSetup TalmaroLVC
build/bin/TalmaroSetup "$@"
build/bin/TalmaroLVC "$@"
