#!/bin/sh
# The Windows packages as users get them: `cpack` makes the installer and the
# ZIP; the installer runs silently in a fresh Wine prefix and installs for
# the user into a writable folder with a Start-menu entry and an uninstall
# entry; the installed programs answer --version; the ZIP holds the same
# folder; the uninstaller removes the program and keeps the user's files.
#   windows_installer_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
tmp=$(mktemp -d)
CF_WINEPREFIX="$tmp/prefix"
export CF_WINEPREFIX
WINESERVER="$(command -v wineserver || echo /usr/lib/wine/wineserver64)"
trap 'WINEPREFIX="$CF_WINEPREFIX" "$WINESERVER" -k 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wine() { "$src/cmake/wine-run" "$@"; }
settle() { WINEPREFIX="$CF_WINEPREFIX" "$WINESERVER" -w; }  # every program of the prefix ended, registry saved

(cd "$build" && cpack -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
installer="$tmp/pkg/CF40710-1.000-win64.exe"
zip="$tmp/pkg/CF40710-1.000-win64.zip"
[ -f "$installer" ] || { ls "$tmp/pkg" >&2; fail "no installer CF40710-1.000-win64.exe"; }
[ -f "$zip" ] || fail "no CF40710-1.000-win64.zip"

wine "$installer" /S || fail "silent install ended with status $?"
settle
user_dir=$(find "$CF_WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
inst="$user_dir/AppData/Local/Programs/CF40710"
[ -d "$inst" ] || { find "$CF_WINEPREFIX/drive_c" -name cf40710.exe >&2; fail "not installed in the user's Programs folder"; }
for f in cf40710.exe cf40710-cli.exe README.md Uninstall.exe; do
  [ -f "$inst/$f" ] || fail "installed folder lacks $f"
done
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/CF40710.lnk"
[ -f "$shortcut" ] || fail "no Start-menu entry"
grep -q 'CurrentVersion\\\\Uninstall\\\\CF40710\]' "$CF_WINEPREFIX/user.reg" || fail "no uninstall entry for the user"
grep -q '"DisplayVersion"="1.000"' "$CF_WINEPREFIX/user.reg" || fail "uninstall entry without the version"

# Version information and manifest in the installed program's resources.
field() { strings -el "$inst/cf40710.exe" | grep -A1 -x "$1" | sed -n 2p; }
[ "$(field ProductName)" = "CF40710" ] || fail "product name '$(field ProductName)'"
[ "$(field ProductVersion)" = "1.000" ] || fail "product version '$(field ProductVersion)'"
[ -n "$(field CompanyName)" ] || fail "no company name"
strings "$inst/cf40710.exe" | grep -q "PerMonitorV2" || fail "no manifest with per-monitor DPI awareness"
strings "$inst/cf40710.exe" | grep -q "Microsoft.Windows.Common-Controls" || fail "no manifest for common controls 6"

# No DLL besides the system's: every import is one of the prefix's system32
# or an API set of Windows.
for exe in cf40710.exe cf40710-cli.exe; do
  x86_64-w64-mingw32-objdump -p "$inst/$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' > "$tmp/dlls.txt"
  [ -s "$tmp/dlls.txt" ] || fail "$exe: no imports read"
  while read -r dll; do
    # API set names (api-ms-win-*) are resolved by the Windows loader itself.
    case $(echo "$dll" | tr 'A-Z' 'a-z') in api-ms-win-*) continue ;; esac
    find "$CF_WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$dll" | grep -q . ||
      fail "$exe needs $dll, not a system DLL"
  done < "$tmp/dlls.txt"
done

# The installed programs, started from elsewhere.
version=$(cd "$tmp" && wine "$inst/cf40710.exe" --version | tr -d '\r') || fail "cf40710.exe --version failed"
[ "$version" = "CF40710 1.000" ] || fail "cf40710.exe --version printed '$version'"
version=$(cd "$tmp" && wine "$inst/cf40710-cli.exe" --version) || fail "cf40710-cli.exe --version failed"
[ "$version" = "CF40710 1.000" ] || fail "cf40710-cli.exe --version printed '$version'"
(cd "$tmp" && wine "$inst/cf40710-cli.exe" --help) | grep -q "check" || fail "cf40710-cli.exe --help lists no commands"

# The ZIP: the same files under one top folder (the uninstaller aside).
(cd "$inst" && find . -type f ! -name Uninstall.exe | sed 's|^\./||' | sort) > "$tmp/installed.txt"
unzip -Z1 "$zip" | grep -v '/$' | sed 's|^CF40710-1.000-win64/||' | sort > "$tmp/zipped.txt"
diff "$tmp/installed.txt" "$tmp/zipped.txt" >&2 || fail "the ZIP and the installed folder differ"
unzip -Z1 "$zip" | grep -qv '^CF40710-1.000-win64/' && fail "the ZIP has files outside its top folder"

# What the program and its user made in the folder stays after uninstalling.
mkdir -p "$inst/PROJECTS/Line1/bin" "$inst/MASTER" "$inst/LANGUAGE"
echo "<Conf/>" > "$inst/PROJECTS/Line1/Line1.xml"
echo "<Conf_Settings/>" > "$inst/Zozevoride.xml"
wine "$inst/Uninstall.exe" /S || fail "silent uninstall ended with status $?"
settle
for f in cf40710.exe cf40710-cli.exe README.md Uninstall.exe screenshots LANGUAGE/Italiano.lng; do
  [ ! -e "$inst/$f" ] || fail "$f left after uninstalling"
done
[ -f "$inst/PROJECTS/Line1/Line1.xml" ] && [ -f "$inst/Zozevoride.xml" ] ||
  fail "the user's configurations or settings were removed"
[ ! -e "$shortcut" ] || fail "Start-menu entry left after uninstalling"
! grep -q 'CurrentVersion\\\\Uninstall\\\\CF40710\]' "$CF_WINEPREFIX/user.reg" || fail "uninstall entry left"
echo "windows installer: ok"
