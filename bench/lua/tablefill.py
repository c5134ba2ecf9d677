import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 2000000
t = []
for i in range(1, n + 1):
    t.append(i)
total = 0
for i in range(n):
    total = total + t[i]
print(total)
