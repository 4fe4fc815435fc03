# Reads a CANopen EDS as an INI file with configparser (strict: duplicate
# sections or keys fail) and prints "section key=value" lines. Then reads the
# object dictionary as EDS readers do: the text after "sub" in a section name
# is a hexadecimal sub-index. Exits 1 when an object's sub-sections disagree
# with it: a sub-index twice, a count other than SubNumber, or a highest
# sub-index other than the one sub0 announces.
import configparser
import re
import sys

p = configparser.ConfigParser(strict=True, interpolation=None)
p.optionxform = str
try:
    with open(sys.argv[1], encoding="cp1252", newline="") as f:
        p.read_file(f)
except configparser.Error as e:
    print("INI ERROR", e)
    sys.exit(1)
for s in p.sections():
    print("[" + s + "]")
    for k, v in p.items(s):
        print(k + "=" + v)

subs = {}
for s in p.sections():
    m = re.fullmatch(r"([0-9A-Fa-f]{4})sub([0-9A-Fa-f]+)", s)
    if not m:
        continue
    index, sub = int(m.group(1), 16), int(m.group(2), 16)
    if sub in subs.setdefault(index, {}):
        print("EDS ERROR sub-index 0x%X of 0x%04X twice" % (sub, index))
        sys.exit(1)
    subs[index][sub] = s
counting = {"Number of Entries", "number of entries", "Largest Sub-Index supported"}
for index, entries in subs.items():
    head = "%04X" % index
    if not p.has_section(head):
        print("EDS ERROR no section [%s] for its sub-indexes" % head)
        sys.exit(1)
    number = int(p.get(head, "SubNumber", fallback="0"), 0)
    if number != len(entries):
        print("EDS ERROR [%s] SubNumber=%d but %d sub-indexes" % (head, number, len(entries)))
        sys.exit(1)
    if 0 in entries and p.get(entries[0], "ParameterName", fallback="") in counting:
        highest = int(p.get(entries[0], "DefaultValue"), 0)
        if highest != max(entries):
            print("EDS ERROR [%s] sub0 gives %d, highest sub-index is %d" % (head, highest, max(entries)))
            sys.exit(1)
