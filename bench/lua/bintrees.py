import sys
def make(d):
    if d == 0:
        return (None, None)
    return (make(d - 1), make(d - 1))
def check(t):
    if t[0] is not None:
        return 1 + check(t[0]) + check(t[1])
    return 1
def main(maxdepth):
    mindepth = 4
    maxdepth = max(maxdepth, mindepth + 2)
    print(maxdepth + 1, check(make(maxdepth + 1)))
    long = make(maxdepth)
    for d in range(mindepth, maxdepth + 1, 2):
        iterations = 1 << (maxdepth - d + mindepth)
        total = 0
        for i in range(iterations):
            total = total + check(make(d))
        print(d, iterations, total)
    print(maxdepth, check(long))
main(int(sys.argv[1]) if len(sys.argv) > 1 else 16)
