# Reads a CANopen EDS as an INI file with configparser (strict: duplicate
# sections or keys fail) and prints "section key=value" lines.
import configparser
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
