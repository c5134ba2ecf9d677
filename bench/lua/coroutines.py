import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 3000000
def gen():
    k = 0
    while True:
        k = k + 1
        yield k
g = gen()
total = 0
for i in range(n):
    total = total + next(g)
print(total)
