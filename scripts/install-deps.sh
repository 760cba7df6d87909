#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Quiet and quick when all are present; runs apt-get update only when one is
# missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libjpeg-dev libcurl4-openssl-dev libsqlite3-dev
  python3 python3-pyftpdlib python3-aiosmtpd
  libfbclient2 libqt6sql6-ibase firebird3.0-server-core firebird3.0-utils
  poppler-utils
  libxlsxwriter-dev python3-openpyxl
  qt6-multimedia-dev
  # The fonts of the tests' font setups (cmake/FontSetups.cmake) and the
  # fonts' command line tools the gallery checks them with.
  fontconfig fonts-dejavu-core fonts-liberation2 fonts-urw-base35
  # The gallery under a window manager: an X server without a display, a
  # light window manager, xprop, and the X library the frame check asks.
  xvfb openbox x11-utils libxcb1-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# Another installation holding the package manager's lock (an unattended
# upgrade, a second build) is waited for, up to TALMARO_APT_LOCK_WAIT
# seconds (default 600), instead of failing at once.
LOCK_WAIT=${TALMARO_APT_LOCK_WAIT:-600}
apt_run() {
  local deadline=$((SECONDS + LOCK_WAIT)) out
  while true; do
    if out=$($SUDO apt-get -o DPkg::Lock::Timeout=30 "$@" 2>&1); then
      return 0
    fi
    if grep -q -e 'Could not get lock' -e 'Unable to lock' -e 'Unable to acquire' <<<"$out" &&
      [ "$SECONDS" -lt "$deadline" ]; then
      echo "Waiting for another package installation to finish..."
      sleep 5
      continue
    fi
    echo "$out" >&2
    return 1
  done
}

apt_run update -qq
apt_run install -y -qq --no-install-recommends "${missing[@]}"
