# Parses a MIB with the SMI parser of pysmi and prints "kind name" per
# declaration; exits 1 with the parser's message when the text does not parse.
import sys

from pysmi import error
from pysmi.parser import SmiStarParser

text = open(sys.argv[1], encoding="cp1252").read()
try:
    ast = SmiStarParser().parse(text)
except error.PySmiError as e:
    print("PARSE ERROR", e)
    sys.exit(1)
module = ast[0]
print("module", module[0])
for decl in module[3]:
    print(decl[0], decl[1])
