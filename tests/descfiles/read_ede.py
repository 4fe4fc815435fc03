# Reads an EDE file as EDE readers do: Python's csv module with ";" as the
# delimiter, lines whose first cell begins with "#" are comments, the first
# five lines are the header keywords. Prints "objects N" and one key name per
# object; exits 1 when an object line does not hold the seven fields (and the
# empty cell after the last ";") or a key name comes twice.
import csv
import sys

with open(sys.argv[1], encoding="cp1252", newline="") as f:
    rows = list(csv.reader(f, delimiter=";"))
header = ["PROJECT_NAME", "VERSION_OF_REFERENCEFILE", "TIMESTAMP_OF_LAST_CHANGE",
          "AUTHOR_OF_LAST_CHANGE", "VERSION_OF_LAYOUT"]
if [r[0] for r in rows[:5]] != header:
    print("EDE ERROR header", rows[:5])
    sys.exit(1)
keys = []
for r in rows[5:]:
    if r and r[0].lstrip().startswith("#"):
        continue
    if len(r) != 8 or r[7] != "":
        print("EDE ERROR object line of %d cells: %r" % (len(r), r))
        sys.exit(1)
    if r[0] in keys:
        print("EDE ERROR key name twice:", r[0])
        sys.exit(1)
    keys.append(r[0])
print("objects", len(keys))
for k in keys:
    print(k)
