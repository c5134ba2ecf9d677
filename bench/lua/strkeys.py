import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 300000
t = {}
for i in range(1, n + 1):
    t["key" + str(i)] = i
total = 0
for r in range(3):
    for i in range(1, n + 1):
        total = total + t["key" + str(i)]
print(total)
