import re
import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 400000
line = "the quick brown fox jumps over the lazy dog 12345"
digits = re.compile(r"\d+")
total = 0
for i in range(n):
    s = line.replace("o", "0")
    k = line.count("o")
    a = line.find("lazy") + 1
    c = digits.search(line).start() + 1
    total = total + k + a + c
print(total)
