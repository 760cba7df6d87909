#!/usr/bin/env bash
# The gallery: starts a program offscreen on fresh demo data, opens every
# window and saves each as a picture OUT/<window>.png. TalmaroLVC runs
# offline, logged on as the demo user; TalmaroSetup (--setup) logged on
# silently as the administrator "Admin".
#
# Each window is checked at the size it opens with: every text narrower
# than its widget's room (labels, buttons, check boxes, tabs, group titles,
# header sections, combo boxes, edit boxes, list cells, window titles) and
# every list showing fewer than three rows is named on standard error
# ("gallery: WINDOW: cut text: ..." or "... squeezed list: ..."). Under a
# window manager (--x11) each window's title is also checked as its frame
# draws it, message boxes included ("... cut title: ..."), and the frame
# inside the screen ("... off the screen: ..."). Every read-only field that
# takes the keyboard focus or looks as if it took typing ("... read-only
# field: ...") and every drop-down list of one item that shows none ("...
# blank choice: ...") is named too. Each window is looked at once it says it
# is placed: one that does not in time is named ("... not settled after N
# s"), and one whose size then is not the one it showed at ("... resized
# after it showed: ..."). Then the line "N windows checked, M cut texts, K
# squeezed lists, T cut titles, O off the screen, R read-only fields taking
# typing, B one-item lists shown blank, U not settled, Z resized after they
# showed". A widget that elides long
# user data on purpose, or a choice that may stay empty, is marked so in its
# window's code.
#
#   scripts/gallery.sh [--setup] [--build DIR] [--out OUT] [--fonts SETUP]
#                      [--long-data] [--x11] [--sweep]
#
# DIR is the build folder (default build/, built beforehand with the
# targets TalmaroLVC and audiosim or TalmaroSetup, and demodata); OUT defaults to
# DIR/gallery/ for TalmaroLVC and DIR/gallery/setup/ for TalmaroSetup.
# SETUP is a font setup of the build (DIR/fonts/: dejavu, the default,
# liberation, urw, large) or "system" for the machine's own fonts.
# --long-data makes the demo data with names as long as the databases hold
# them and times of every digit (demodata --long-names). --x11 runs the
# program on an X server of its own with a window manager
# (scripts/x11-session.sh; Xvfb and openbox) instead of offscreen. The
# exit code is 0 when every window opened with nothing found;
# otherwise 1, and the names of the windows that did not open are printed on
# standard error.
#
# --sweep (with --x11) takes no pictures: the program opens its windows as a
# person does, through the entries of its menus and tool bar (and its tree),
# then the buttons of the windows these open, and checks where each window
# opens as the window manager frames it, once the window says it is placed:
# inside the screen, clear of the main window's menu bar, and over the
# window it was opened from unless it opens elsewhere by design ("sweep: ...
# off the screen / over the main menu / away from its place: ...", or "...
# not settled after N s"), then the line "N windows checked, O off the
# screen, C over the main menu, P away from their place, U not settled". The
# exit code is 0 when each window opened where it should.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
out=""
program=TalmaroLVC
fonts=dejavu
demo_options=()
x11=0
sweep=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --setup) program=TalmaroSetup; shift ;;
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --fonts) fonts="$2"; shift 2 ;;
    --long-data) demo_options+=(--long-names); shift ;;
    --x11) x11=1; shift ;;
    --sweep) sweep=1; shift ;;
    -h | --help) sed -n '2,52p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "gallery: unknown parameter $1 (see --help)" >&2; exit 2 ;;
  esac
done
if [[ "$sweep" -eq 1 && "$x11" -eq 0 ]]; then
  echo "gallery: --sweep checks frames a window manager draws: give --x11 too" >&2
  exit 2
fi
build="$(cd "$build" && pwd)"
if [[ "$program" == TalmaroSetup ]]; then
  out="${out:-$build/gallery/setup}"
else
  out="${out:-$build/gallery}"
fi
bin="$build/bin"
needs=("$program" demodata)
[[ "$program" == TalmaroLVC ]] && needs+=(audiosim)
for needed in "${needs[@]}"; do
  if [[ ! -x "$bin/$needed" ]]; then
    echo "gallery: $bin/$needed is missing: build the targets ${needs[*]} first" >&2
    exit 2
  fi
done

# The fonts: the setup's own fontconfig file (cmake/FontSetups.cmake), so
# that the pictures and the check do not depend on what the machine has.
platform=offscreen
if [[ "$fonts" != system ]]; then
  setup="$build/fonts/$fonts"
  if [[ ! -f "$setup/fonts.conf" ]]; then
    echo "gallery: the build has no font setup $fonts (see cmake/FontSetups.cmake)" >&2
    exit 2
  fi
  export FONTCONFIG_FILE="$setup/fonts.conf"
  family="$(<"$setup/family")"
  if [[ "$(fc-match -f '%{family[0]}' Arial 2>/dev/null)" != "$family" ]]; then
    echo "gallery: the font setup $fonts needs the face $family: run scripts/install-deps.sh" >&2
    exit 2
  fi
  if [[ -f "$setup/dpi" ]]; then
    # A larger font: the screen's logical resolution grows, not its scale.
    export QT_FONT_DPI="$(<"$setup/dpi")" QT_ENABLE_HIGHDPI_SCALING=0
    platform="offscreen:configfile=$setup/screen.json"
  fi
fi

# A private program folder beside the build's: the program, the files that
# ship beside it, fresh demo data and a private settings mirror, so that
# neither the build's data folder nor the user's settings are touched.
work="$(mktemp -d "$build/gallery-run.XXXXXX")"
server=""
trap '[[ -n "$server" ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
# Every program the run starts (demodata, the stand-in audio server, the
# program, the window manager) keeps its settings, caches and data in the
# run's own folders: nothing goes into the user's home.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" \
  XDG_STATE_HOME="$work/state"
ln "$bin/$program" "$work/$program" 2>/dev/null || cp "$bin/$program" "$work/$program"
for file in "$bin"/*.mld "$bin"/*.INI "$bin"/*.ini; do
  [[ -f "$file" && "$(basename "$file")" != TalmaroLVC.INI ]] && cp "$file" "$work/"
done
runtime="$work/runtime"
mkdir -m 700 "$runtime"
if [[ "$program" == TalmaroSetup ]]; then
  "$bin/demodata" "${demo_options[@]}" "$work/matrix" >/dev/null
  # The kernel's administrator has no password until one is set.
  set -- 1 Admin EMPTY
else
  "$bin/demodata" --voip "${demo_options[@]}" "$work/matrix" >/dev/null
  # The stand-in audio server on a private runtime folder, so that the VoIP
  # panel shows its channels.
  XDG_RUNTIME_DIR="$runtime" "$bin/audiosim" </dev/null >"$work/audiosim.out" &
  server=$!
  for _ in $(seq 100); do
    grep -q '^ready' "$work/audiosim.out" 2>/dev/null && break
    sleep 0.1
  done
  # Offline: no frame controller is needed.
  printf '[REGISTRY]\r\nUPDATED=1\r\n[CONTROLLER]\r\nConnect=0\r\n' >"$work/TalmaroLVC.INI"
  set -- demo ""
fi

# A folder that cannot be made or emptied is reported by the program, which
# then names every window.
tour=(--gallery "$out")
if [[ "$sweep" -eq 1 ]]; then
  tour=(--sweep)
else
  mkdir -p "$out" 2>/dev/null || true
  rm -f "$out"/*.png 2>/dev/null || true
fi
status=0
if [[ "$x11" -eq 1 ]]; then
  XDG_RUNTIME_DIR="$runtime" "$root/scripts/x11-session.sh" "$work/$program" "${tour[@]}" "$@" || status=$?
else
  XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM="$platform" "$work/$program" "${tour[@]}" "$@" || status=$?
fi
[[ "$sweep" -eq 1 ]] && exit "$status"

# Every window of the program, by class: a window dropped from the program's
# gallery, or one that came out without a picture, is named here.
if [[ "$program" == TalmaroSetup ]]; then
  windows=(
    TfmMainSetup TSetupStatusBar TfmTalmaroBooks TfmSecurity TfmBackupConfig TfmUserSetup TfmPassword TfmActions
    TfmAddUserToGroup TfmAccessProfile TfmLogon TfmAbout TfmLoadApp TfmNewConfigToFrame TfmSynchronizeKernel
    TfmUploadBook
    TfmTouch TfmTouchPanelButton TfmAddUserToTouchPanel
    TfmSelectLogicLine TfmBookLogicLine TfmBookPhysicLine TfmBookMacro TfmBookSalvo TfmBooksIOResource
    TfmSelelectFrameBoards TfmLVCScheduleSettings TfmScheduleStatus
    TfmSetupXYPanel TfmSelectXYPanel TfmAddUserToPanel TfmAddUserToPanelKey TfmSelectPanel TfmSelectActionType
    TfmTalmaroBook TfmWizard TfmBookCUIS TfmBookISTalkover TfmCUPassword TfmBookLocalPanel TfmModBookData
    TfmBookCU TfmBookVCU TfmBookAlarmFunction TfmBookPanicFunction TfmCrossPoints TfmRouterCrosspoints
    TfmDSPSetting TfmLogicLinesPresets TfmDSPTest TfmDSPCompLimiter TfmDSPNoiseGate TfmDSPDelay TfmDSPReverb
    TfmDSPEQ TfmDSPHLPF TfmDSPDLP TfmProcess TfmBookDSP TfmPreset
    TfmSpecialBoards-QX401 TfmSpecialBoards-QX402 TfmSpecialBoards-QX403 TfmSpecialBoards-MADI
    TfmSpecialBoards-QX413 TfmSpecialBoards-QX414 TfmSpecialBoards-QXRVLN TfmSpecialBoards-QX415
    TfmSpecialBoards-QX416 TfmSpecialBoards-QX417 TfmSpecialBoards-QX418 TfmSpecialBoards-QX419
    TfmSpecialBoards-QX420
    TfmTalmaroSystem TfmRack TfmNewBoard TfmKernelXYPanel
    TfmConnectSatellites TfmSelectFrame TfmSelectSubframeBoard TfmSatelliteChannels TfmRackNTPConfig TfmBackupCard
    TfmVoIp TfmVoIPWizard TDSUrlLabel TIpAddressEdit TRadioGroup
    QMessageBox-Confirmation QMessageBox-Warning QMessageBox-Information QMessageBox-Error
  )
else
  windows=(
    TfmMainLVC TLVCStatusBar TLVCDspLoadPanel TfmPing paVoIP TfmLVCSaveView TfmLVCViews TfmViewButtons
    TfmTouchPanel TfmTouchPanelFloating TfrButton
    TfmActiveVuMeters TfmActiveProcesses TfmCardChangesView TfmLVCGPIOsLog TfmLVCAlarm TfmLVCLog
    TfmLVCSchedule TfmLVCScheduleView TfmLVCTask TfmSelectLogicLine TfmLVCScheduleSettings TfmScheduleStatus
    TfmLVCConnectionPanel TPanelTileWidget TfmLVCConnPanCustom TfmLVCConnection TfmLVCConnDisc
    TfmLVCPhysicalConnection TfmPhysicLayerCfg TfmSelectPhysicLine TfmLVCBoardMPXConfig TfmLVcSearch TfmLVCPanic
    TfmLVCLogicalXY TzolXY TfmLVCConfigXY TfmPhysicalXY TfmConflictXY
    TfmLVCVUFly TfmLVCVuMeter TVuFrameBase TfrVumetro TdsVuMeter TdsVUScale TdsVUPrecisionScale
    TfrVerticalStandardVU TfrVerticalPrecisionVUMedium TfrVerticalPrecisionVUGreat
    TfmLVCVUsStatus TfrPanelStatus TfrStatusitem TfmLVCCustomVUsStatus TfmLVCCustomVUsStatusPnl
    TfmLVCCustomVUsStatusSt TfmLVCVUItem
    TfmDSPSetting TfmPreset TfmDSPTest TfmDSPCompLimiter TfmDSPNoiseGate TfmDSPDelay TfmDSPReverb TfmDSPPitch TfmDSPEQ
    TfmDSPHLPF TfrCrossPointGain TfrInOutGain TfrInOutGain403 TfmLVCGain TGainInfoBox
    TLogScale TzolFilter TzolEQ TzolCompressor TfmDSPDLP TDlpImage TDlpSpinButton TGainFrame
    QMessageBox-Confirmation QMessageBox-Warning QMessageBox-Information QMessageBox-Error
  )
fi
if [[ "$status" -eq 0 ]]; then
  for window in "${windows[@]}"; do
    if [[ ! -f "$out/$window.png" ]]; then
      echo "gallery: $window has no picture" >&2
      status=1
    fi
  done
fi
exit "$status"
