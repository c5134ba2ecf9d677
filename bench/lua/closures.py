import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 2000000
total = 0
for i in range(1, n + 1):
    f = lambda x, i=i: x + i
    total = total + f(1)
print(total)
