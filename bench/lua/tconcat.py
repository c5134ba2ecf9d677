import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 300000
total = 0
for r in range(5):
    t = []
    for i in range(1, n + 1):
        t.append("w" + str(i))
    total = total + len(",".join(t))
print(total)
