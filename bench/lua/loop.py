import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000000
total = 0
for i in range(1, n + 1):
    total = total + i - 3
print(total)
