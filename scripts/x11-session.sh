#!/usr/bin/env bash
# Runs a command on an X server of its own with a light window manager, as
# a person's desktop shows the programs: Xvfb (a screen of 1280 by 800) on
# the first free display and openbox with its usual theme and title bar
# font, then ends both. The command finds DISPLAY set, QT_QPA_PLATFORM=xcb
# and TALMARO_WM_TITLE_FONT naming the title bar's font ("family,points,
# bold"), which the gallery's frame check measures titles with.
#
#   scripts/x11-session.sh COMMAND [ARGUMENT...]
#
# The exit code is the command's; 3 when no X server or window manager
# could be started (Xvfb and openbox are installed by
# scripts/install-deps.sh). The X server and the window manager keep what
# they write (openbox's log and sessions) in the session's own folder,
# never in the user's home; the command keeps the environment it is given.
set -uo pipefail
if [[ $# -lt 1 ]]; then
  echo "x11-session: give the command to run" >&2
  exit 2
fi
for needed in Xvfb openbox xprop; do
  if ! command -v "$needed" >/dev/null; then
    echo "x11-session: $needed is missing: run scripts/install-deps.sh" >&2
    exit 3
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/x11-session.XXXXXX")"
server=""
manager=""
finish() {
  [[ -n "$manager" ]] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  [[ -n "$server" ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# The session's own folders for what the X server and the window manager
# write.
own=(env XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
  XDG_STATE_HOME="$work/state")

# Xvfb picks a free display itself and writes its number.
"${own[@]}" Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
  echo "x11-session: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 3
fi
export DISPLAY=":$(head -n1 "$work/display")"

# The window manager's theme and fonts: those of its own default settings,
# the title bar's font grown with the program's when the font setup asks
# for a larger resolution (QT_FONT_DPI).
points=8
if [[ -n "${QT_FONT_DPI:-}" ]]; then
  points=$(((8 * QT_FONT_DPI + 48) / 96))
fi
cat >"$work/rc.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme>
    <name>Clearlooks</name>
    <titleLayout>NLIMC</titleLayout>
    <keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify>
    <font place="ActiveWindow"><name>sans</name><size>$points</size><weight>bold</weight><slant>normal</slant></font>
    <font place="InactiveWindow"><name>sans</name><size>$points</size><weight>bold</weight><slant>normal</slant></font>
  </theme>
  <desktops><number>1</number></desktops>
</openbox_config>
EOF
export TALMARO_WM_TITLE_FONT="sans,$points,bold"
"${own[@]}" openbox --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
manager=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$manager" 2>/dev/null || break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "x11-session: openbox did not start:" >&2
  cat "$work/openbox.log" >&2
  exit 3
fi

status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
