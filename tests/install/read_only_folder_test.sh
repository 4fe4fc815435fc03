#!/bin/sh
# The program started from a folder it cannot write to says so at once: a
# message box (a second window of class cf40710 titled "CF40710") stands
# beside the main window. The folder is made read-only with a private bind
# mount, which binds the super-user too.
#   read_only_folder_test.sh PROGRAM
# Exit status 77 (skipped) where the system allows no private mount.
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
message='"CF40710": ("cf40710"'

# Inside the private mount namespace: FOLDER read-only, the program started
# there on a virtual display, its windows listed into OUT.
if [ "${1:-}" = "--inside" ]; then
  folder=$2 out=$3
  mount --bind "$folder" "$folder" && mount -o remount,bind,ro "$folder" || exit 3
  touch "$folder/probe" 2>/dev/null && exit 4
  exec xvfb-run -a -s '-screen 0 1280x800x24' sh "$0" --display "$folder" "$out"
fi
if [ "${1:-}" = "--display" ]; then
  folder=$2 out=$3
  QT_QPA_PLATFORM=xcb "$folder/cf40710" & pid=$!
  i=0
  while [ $i -lt 60 ]; do  # up to 30 s
    sleep 0.5
    xwininfo -root -tree > "$out"
    grep -qF "$message" "$out" && break
    i=$((i + 1))
  done
  kill $pid; wait $pid 2>/dev/null
  exit 0
fi

program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unshare -m true 2>/dev/null || { echo "no private mount namespace here"; exit 77; }
mkdir "$tmp/folder"
cp "$program" "$tmp/folder/cf40710"
unshare -m sh "$0" --inside "$tmp/folder" "$tmp/windows.txt"
rc=$?
[ $rc -eq 3 ] && { echo "the folder could not be made read-only here"; exit 77; }
[ $rc -eq 4 ] && fail "the read-only folder still takes files"
[ $rc -eq 0 ] || fail "run failed ($rc)"
grep -qF "$message" "$tmp/windows.txt" || { cat "$tmp/windows.txt" >&2; fail "no message at start"; }
grep -q '694x396' "$tmp/windows.txt" || fail "the main window is not shown beside the message"
cat "$tmp/windows.txt"
echo "read-only folder: ok"
