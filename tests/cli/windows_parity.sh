#!/bin/sh
# cf40710-cli of the Linux build and of the Windows build (run under Wine) on
# the same project and files: standard output, standard error, exit status and
# every file written must be the same byte for byte. The one allowed difference:
# paths the program joins itself use the system's separator ("Plant A\bin\x"
# on Windows), so before comparing, those joins are written with "/".
# Usage: windows_parity.sh LINUX_CLI WINE_RUNNER WINDOWS_CLI SOURCE_DIR
set -u
linux_cli="$1"
wine_run="$2"
windows_cli="$3"
src="$4"
[ -x "$linux_cli" ] || { echo "no Linux cf40710-cli at $linux_cli"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for side in linux windows; do
  mkdir -p "$work/$side"
  cp -R "$src/tests/cli/data/parity/." "$work/$side/"
  cp "$src"/tests/rules/data/*.eds "$work/$side/"
done
failed=0
steps=0
# The description files carry a date: the same one on both sides.
SOURCE_DATE_EPOCH=1705331229
TZ=UTC
export SOURCE_DATE_EPOCH TZ

run() {  # side args...
  side="$1"
  shift
  if [ "$side" = linux ]; then
    (cd "$work/$side" && "$linux_cli" "$@")
  else
    (cd "$work/$side" && "$wine_run" "$windows_cli" "$@")
  fi
}

same() {  # args...
  steps=$((steps + 1))
  for side in linux windows; do
    run "$side" "$@" >"$work/$side.out" 2>"$work/$side.err"
    echo "$?" >"$work/$side.status"
  done
  for part in out err; do
    sed -e 's#\(Plant A\|Faulty\|No Such Project\)\\bin\\#\1/bin/#g' \
      -e 's#\(Plant A\|Faulty\|No Such Project\)\\\([A-Za-z0-9_.-]*\.xml\)#\1/\2#g' \
      "$work/windows.$part" >"$work/windows.$part.joined"
    mv "$work/windows.$part.joined" "$work/windows.$part"
  done
  for part in out err status; do
    if ! cmp -s "$work/linux.$part" "$work/windows.$part"; then
      echo "DIFFERENT $part: cf40710-cli $*"
      diff "$work/linux.$part" "$work/windows.$part" | head -20
      failed=1
    fi
  done
  echo "checked: cf40710-cli $* (exit $(cat "$work/linux.status"), $(wc -c <"$work/linux.out") bytes out, $(wc -c <"$work/linux.err") bytes err)"
}

same check "Plant A"
same check Faulty
same compile "Plant A"
same inspect "Plant A"
same compile Faulty
same inspect Faulty
for eds in "$work"/linux/*.eds; do
  same eds "$(basename "$eds")"
done
same lang-template
# A rule-table module file: exported as CSV, a broken one refused, replaced
# from CSV (the written file is compared below), then checked with the project.
same table export "Plant A" knx
same table export Faulty knx
same table import "Plant A" knx knx_rows.csv
same table export "Plant A" knx
same check "Plant A"
# The description-file writers (the files themselves are compared below).
same gsdml "Plant A"
same gsd "Plant A" dev
same mib "Plant A" agent
same ede "Plant A" objs
same canopen-eds "Plant A" node
same
same compile "No Such Project"

# Every file the two runs wrote, byte for byte.
if ! diff -r "$work/linux" "$work/windows" >"$work/tree.diff"; then
  echo "DIFFERENT files:"
  head -20 "$work/tree.diff"
  failed=1
fi
for f in "Plant A/bin/bank1.bin" "Plant A/bin/bank2.bin"; do
  [ -s "$work/windows/$f" ] || { echo "not written: $f"; failed=1; }
done
echo "$steps commands compared"
exit "$failed"
