#!/bin/sh
# The program folder as users get it: `cmake --install` lays it out, the
# desktop entry validates, and the `cpack` archive unpacked in a fresh place
# runs from there (command line and window) and keeps its data beside itself;
# its README is the users' guide, and install-desktop-entry lists it in the
# desktop menu of a user.
#   bundle_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/folder" >/dev/null || fail "cmake --install"
for f in cf40710 cf40710-cli cf40710.desktop cf40710.svg README.md install-desktop-entry; do
  [ -f "$tmp/folder/$f" ] || fail "installed folder lacks $f"
done
[ -x "$tmp/folder/cf40710" ] && [ -x "$tmp/folder/cf40710-cli" ] || fail "programs not executable"
[ -x "$tmp/folder/install-desktop-entry" ] || fail "install-desktop-entry not executable"
desktop-file-validate "$tmp/folder/cf40710.desktop" || fail "desktop entry does not validate"

(cd "$build" && cpack -G TGZ -B "$tmp/pkg" >/dev/null) || fail "cpack"
archive=$(ls "$tmp"/pkg/*.tar.gz 2>/dev/null | head -n 1)
[ -n "$archive" ] || fail "no .tar.gz made"
# Unpacked below a path with a blank: the desktop entry must quote it.
mkdir "$tmp/un packed" "$tmp/elsewhere"
tar -xzf "$archive" -C "$tmp/un packed" || fail "unpack"
dir=$(ls -d "$tmp/un packed"/*/ | head -n 1)
[ -n "$dir" ] || fail "archive has no top folder"
dir=${dir%/}

# One version everywhere: the programs, the archive, its folder, the desktop entry.
version=$(cd "$tmp/elsewhere" && "$dir/cf40710-cli" --version) || fail "cf40710-cli --version"
[ "$version" = "CF40710 1.000" ] || fail "version printed as '$version'"
number=${version#CF40710 }
case $(basename "$archive") in
  cf40710-$number-*.tar.gz) ;;
  *) fail "archive named $(basename "$archive"), not after version $number" ;;
esac
case $(basename "$dir") in
  cf40710-$number-*) ;;
  *) fail "bundle folder named $(basename "$dir"), not after version $number" ;;
esac
grep -qx "X-CF40710-Version=$number" "$dir/cf40710.desktop" || fail "desktop entry lacks version $number"

# The README is the users' guide (not the developers' README), and every
# picture it shows is in the folder where the link points.
cmp -s "$dir/README.md" "$src/docs/user-guide.md" || fail "README.md is not docs/user-guide.md"
! grep -q "scripts/run" "$dir/README.md" || fail "README.md speaks of the developers' scripts"
links=$(grep -o '!\[[^]]*\]([^)]*)' "$dir/README.md" | sed 's/.*(\(.*\))/\1/')
[ "$(echo "$links" | grep -c .)" -ge 6 ] || fail "README.md shows fewer pictures than the steps need: $links"
for link in $links; do
  case $link in
    /*|*://*) fail "README.md links $link outside the folder" ;;
  esac
  [ -f "$dir/$link" ] || fail "README.md links $link, which the folder lacks"
  [ "$(head -c 4 "$dir/$link" | od -An -c | tr -d ' ')" = "211PNG" ] || fail "$link is not a PNG picture"
done

# install-desktop-entry writes a valid entry with the folder's absolute
# paths into the user's applications, and --remove takes it away.
mkdir "$tmp/home"
entry=$tmp/home/.local/share/applications/cf40710.desktop
env -u XDG_DATA_HOME HOME="$tmp/home" "$dir/install-desktop-entry" >/dev/null || fail "install-desktop-entry"
[ -f "$entry" ] || fail "install-desktop-entry wrote no $entry"
desktop-file-validate "$entry" || fail "the written desktop entry does not validate"
exec_value=$(sed -n 's/^Exec=//p' "$entry")
eval "set -- $exec_value"
[ $# -eq 1 ] && [ "$1" = "$dir/cf40710" ] || fail "Exec=$exec_value does not name $dir/cf40710"
[ "$(sed -n 's/^Icon=//p' "$entry")" = "$dir/cf40710.svg" ] || fail "Icon= is not $dir/cf40710.svg"
grep -qx "X-CF40710-Version=$number" "$entry" || fail "written entry lacks version $number"
env -u XDG_DATA_HOME HOME="$tmp/home" "$dir/install-desktop-entry" --remove >/dev/null || fail "install-desktop-entry --remove"
[ ! -e "$entry" ] || fail "--remove left $entry"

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
# The translations ship in the LANGUAGE folder beside the program and load.
for l in Deutsch Espanol Francais Italiano; do
  [ -f "$dir/LANGUAGE/$l.lng" ] || fail "bundle lacks LANGUAGE/$l.lng"
  "$dir/cf40710-cli" lang-template --language-dir "$dir/LANGUAGE" --language "$l" >/dev/null || fail "LANGUAGE/$l.lng does not load"
done
echo "bundle: ok"
