#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts TalmaroLVC
# offline on the demo data, logged on as the demo user.
#
#   scripts/run.sh           TalmaroLVC on the demo data folder
#   scripts/run.sh --setup   TalmaroSetup instead, on the same demo data,
#                            logged on silently as the administrator "Admin"
#                            (further parameters replace that logon)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target TalmaroSetup TalmaroLVC demodata

# The data folder beside the programs holds only the build's fresh kernel
# until the demo data replace it; later runs keep what is there.
if ! compgen -G "build/bin/matrix/Book*.zdb" >/dev/null; then
  build/bin/demodata --replace build/bin/matrix
fi

if [[ "${1:-}" == "--setup" ]]; then
  shift
  # The kernel's administrator has no password until one is set.
  if [[ $# -eq 0 ]]; then
    set -- 1 Admin EMPTY
  fi
  exec build/bin/TalmaroSetup "$@"
fi

# Offline ([CONTROLLER] Connect=0): no frame controller is needed, every
# take is applied to the program's own model. Other settings are kept.
/usr/bin/python3 - build/bin/TalmaroLVC.INI <<'EOF'
import configparser, os, sys
path = sys.argv[1]
ini = configparser.ConfigParser(interpolation=None, strict=False)
ini.optionxform = str
if os.path.exists(path):
    ini.read(path, encoding="latin-1")
for section, key, value in (("REGISTRY", "UPDATED", "1"), ("CONTROLLER", "Connect", "0")):
    if not ini.has_section(section):
        ini.add_section(section)
    ini.set(section, key, value)
with open(path, "w", encoding="latin-1", newline="\r\n") as f:
    ini.write(f, space_around_delimiters=False)
EOF

# The demo user has an empty password.
exec build/bin/TalmaroLVC demo ""
