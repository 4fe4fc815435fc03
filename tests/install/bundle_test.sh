#!/bin/sh
# The program folder as users get it: `cmake --install` lays it out, the
# desktop entry validates, and the `cpack` archive unpacked in a fresh place
# runs from there (command line and window) and keeps its data beside itself.
#   bundle_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/folder" >/dev/null || fail "cmake --install"
for f in cf40710 cf40710-cli cf40710.desktop cf40710.svg README.md; do
  [ -f "$tmp/folder/$f" ] || fail "installed folder lacks $f"
done
[ -x "$tmp/folder/cf40710" ] && [ -x "$tmp/folder/cf40710-cli" ] || fail "programs not executable"
desktop-file-validate "$tmp/folder/cf40710.desktop" || fail "desktop entry does not validate"

(cd "$build" && cpack -G TGZ -B "$tmp/pkg" >/dev/null) || fail "cpack"
archive=$(ls "$tmp"/pkg/*.tar.gz 2>/dev/null | head -n 1)
[ -n "$archive" ] || fail "no .tar.gz made"
mkdir "$tmp/unpacked" "$tmp/elsewhere"
tar -xzf "$archive" -C "$tmp/unpacked" || fail "unpack"
dir=$(ls -d "$tmp"/unpacked/*/ | head -n 1)
[ -n "$dir" ] || fail "archive has no top folder"

version=$(cd "$tmp/elsewhere" && "$dir/cf40710-cli" --version) || fail "cf40710-cli --version"
[ "$version" = "CF40710 1.000" ] || fail "version printed as '$version'"
# The window program answers --version alike, without opening a window.
version=$(cd "$tmp/elsewhere" && DISPLAY= QT_QPA_PLATFORM= "$dir/cf40710" --version) || fail "cf40710 --version"
[ "$version" = "CF40710 1.000" ] || fail "cf40710 --version printed '$version'"
[ ! -e "$dir/MASTER" ] || fail "cf40710 --version created the program's folders"

# The window starts from the unpacked folder (run from another directory) and
# is still up when stopped; its data directories appear beside the program.
(cd "$tmp/elsewhere" && QT_QPA_PLATFORM=offscreen timeout 5 "$dir/cf40710")
rc=$?
[ $rc -eq 124 ] || fail "cf40710 ended by itself with status $rc"
for d in MASTER PROJECTS LANGUAGE; do
  [ -d "$dir/$d" ] || fail "$d not created beside the program"
  [ ! -e "$tmp/elsewhere/$d" ] || fail "$d created in the current directory"
done

# On a real X display: the caption is exactly the window title (nothing
# appended) and the 694 x 396 window sits centred on a 1280 x 800 screen.
xvfb-run -a -s '-screen 0 1280x800x24' sh -c '
  QT_QPA_PLATFORM=xcb "$1" & pid=$!
  i=0
  while [ $i -lt 60 ]; do  # up to 30 s: a sanitizer build starts slowly
    sleep 0.5
    xwininfo -root -tree > "$2"
    grep -q "694x396" "$2" && break
    i=$((i + 1))
  done
  sleep 0.5
  xwininfo -root -tree > "$2"
  kill $pid; wait $pid 2>/dev/null; true' _ "$dir/cf40710" "$tmp/windows.txt" || fail "xvfb-run"
title='"www.zozevoride.com - Configurator CF40710 - EtherNet/IP Master / Modbus Slave "'
line=$(grep -F "$title" "$tmp/windows.txt" | grep -F "694x396" | head -n 1)
[ -n "$line" ] || { cat "$tmp/windows.txt" >&2; fail "no main window with the exact caption"; }
echo "$line" | grep -q "694x396+293+202" || fail "main window not centred: $line"
# A writable folder gives no message at start (a message box is titled "CF40710").
! grep -qF '"CF40710": ("cf40710"' "$tmp/windows.txt" || fail "a message appeared at start"
echo "bundle: ok"
