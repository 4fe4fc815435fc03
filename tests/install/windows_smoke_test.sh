#!/bin/sh
# cf40710.exe under Wine with Qt's windows platform (the one users get) on a
# virtual X display: the main window appears with its exact caption, its
# "Set Communication" button opens the communication dialog, a screenshot of
# the screen is taken (BUILD_DIR/windows_smoke.png), and the program's own
# close button ends it cleanly: exit status 0, settings written on the way out.
#   windows_smoke_test.sh BUILD_DIR SOURCE_DIR
set -u
if [ "${1:-}" = --on-display ]; then
  shift
  tmp="$1"; build="$2"; src="$3"
  # A failure keeps a picture of the screen for the reader.
  fail() {
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$build/windows_smoke_failed.png"
    echo "FAIL: $* (screen: $build/windows_smoke_failed.png)" >&2
    exit 1
  }
  folder="$tmp/Jürgen/CF40710"
  # Seconds to wait for a window: a fresh Wine prefix starts slowly.
  wait_window() {
    i=0
    while [ "$i" -lt "$2" ]; do
      id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
      [ -n "$id" ] && { echo "$id"; return 0; }
      kill -0 "$pid" 2>/dev/null || return 1
      sleep 1
      i=$((i + 1))
    done
    return 1
  }
  (cd "$tmp" && exec "$src/cmake/wine-run" "$folder/cf40710.exe") >"$tmp/program.log" 2>&1 &
  pid=$!
  main=$(wait_window "Configurator CF40710" 180) || { cat "$tmp/program.log" >&2; fail "no main window"; }
  caption=$(xdotool getwindowname "$main")
  [ "$caption" = "www.zozevoride.com - Configurator CF40710 - EtherNet/IP Master / Modbus Slave " ] ||
    fail "main window caption '$caption'"
  xwininfo -id "$main" > "$tmp/main.txt"
  grep -q "Width: 694" "$tmp/main.txt" && grep -q "Height: 396" "$tmp/main.txt" ||
    { cat "$tmp/main.txt" >&2; fail "main window is not 694 x 396"; }
  sleep 1
  # "Set Communication" sits at 80,156 (170 x 36) in the window.
  xdotool mousemove --window "$main" 165 174 click 1
  dialog=$(wait_window "^Set Communication" 60) || fail "the communication dialog did not open"
  sleep 2
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$build/windows_smoke.png" || fail "screenshot"
  # A drawn screen has many colours; a blank or failed one has a few.
  colours=$(pngtopnm "$build/windows_smoke.png" | ppmhist -noheader | wc -l)
  [ "$colours" -ge 64 ] || fail "screenshot has only $colours colours"
  xdotool key --window "$dialog" Escape 2>/dev/null  # (no window manager: a warning about focus)
  i=0
  while xdotool search --onlyvisible --name "^Set Communication" >/dev/null 2>&1; do
    [ $i -lt 30 ] || fail "the communication dialog did not close on Escape"
    sleep 1; i=$((i + 1))
  done
  : > "$tmp/before_close"
  sleep 1
  # The main window's own close button, at 632,8 (50 x 50).
  xdotool mousemove --window "$main" 657 33 click 1
  i=0
  while kill -0 "$pid" 2>/dev/null; do
    [ $i -lt 60 ] || fail "cf40710.exe still runs after its close button"
    sleep 1; i=$((i + 1))
  done
  wait "$pid"
  rc=$?
  [ "$rc" -eq 0 ] || { cat "$tmp/program.log" >&2; fail "cf40710.exe ended with status $rc"; }
  [ "$folder/Zozevoride.xml" -nt "$tmp/before_close" ] || fail "settings not written when closing"
  grep -q "<projectname>Smoke</projectname>" "$folder/Zozevoride.xml" || fail "active configuration lost"
  for d in MASTER PROJECTS LANGUAGE; do
    [ -d "$folder/$d" ] || fail "$d not created beside the program"
  done
  echo "windows smoke: ok"
  exit 0
fi

build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
tmp=$(mktemp -d)
# A prefix of its own: Wine's desktop process keeps the display it started on.
CF_WINEPREFIX="$build/wineprefix-x11"
CF_WINE_DISPLAY=1
export CF_WINEPREFIX CF_WINE_DISPLAY
WINESERVER="$(command -v wineserver || echo /usr/lib/wine/wineserver64)"
trap 'WINEPREFIX="$CF_WINEPREFIX" "$WINESERVER" -k 2>/dev/null; rm -rf "$tmp"' EXIT
unset QT_QPA_PLATFORM
# A folder with one configuration, active since the last session, in a
# user's folder whose name is beyond ASCII (as a per-user install may be).
folder="$tmp/Jürgen/CF40710"
mkdir -p "$folder/PROJECTS/Smoke/bin"
cp "$build/cf40710.exe" "$folder/"
cat > "$folder/Zozevoride.xml" <<'XML'
<Conf_Settings>
  <lastproj>
    <projectname>Smoke</projectname>
  </lastproj>
  <lastipadd>
    <ipaddress>192.168.2.205</ipaddress>
  </lastipadd>
  <lastlang>
    <language>English</language>
  </lastlang>
</Conf_Settings>
XML
touch -d '1 hour ago' "$folder/Zozevoride.xml"
xvfb-run -a -s '-screen 0 1280x800x24' sh "$0" --on-display "$tmp" "$build" "$src"
