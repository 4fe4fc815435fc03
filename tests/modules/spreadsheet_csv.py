#!/usr/bin/python3
"""CSV as spreadsheet programs write and read it, through Python's csv module.

write DIALECT OUT: rows as a JSON list of lists on standard input; the first
  is the header. Writes them as the dialect's program saves a sheet, with a
  cleared row in the middle and cleared rows at the end:
    excel      ",", CR LF, UTF-8 with byte-order mark
    semicolon  ";", LF (a European locale's spreadsheet)
    tab        TAB, CR LF ("Unicode text")
formulas DELIMITER IN: reads the file; prints the number of rows, then every
  cell a spreadsheet would evaluate as a formula (starts with "=", "+", "-" or
  "@" and is not a number), one per line.
"""
import csv
import json
import sys


def write(dialect, out):
    rows = json.load(sys.stdin)
    width = len(rows[0])
    blank = [""] * width
    if dialect == "excel":
        f = open(out, "w", encoding="utf-8-sig", newline="")
        w = csv.writer(f, dialect="excel")
    elif dialect == "semicolon":
        f = open(out, "w", encoding="utf-8", newline="")
        w = csv.writer(f, delimiter=";", lineterminator="\n")
    else:
        f = open(out, "w", encoding="utf-8", newline="")
        w = csv.writer(f, dialect="excel-tab")
    middle = 1 + (len(rows) - 1) // 2
    w.writerows(rows[:middle])
    w.writerow(blank)
    w.writerows(rows[middle:])
    w.writerow(blank)
    w.writerow(blank)
    w.writerow([])
    f.close()


def is_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def formulas(delimiter, path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, delimiter="\t" if delimiter == "tab" else delimiter))
    print(len(rows))
    for row in rows:
        for cell in row:
            if cell[:1] in ("=", "+", "-", "@") and not is_number(cell):
                print(cell)


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    else:
        formulas(sys.argv[2], sys.argv[3])
