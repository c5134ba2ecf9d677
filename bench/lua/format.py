import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 500000
total = 0
for i in range(1, n + 1):
    total = total + len("%d:%s:%.2f" % (i, "name", i / 4))
print(total)
