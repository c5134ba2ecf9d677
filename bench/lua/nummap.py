import sys
def main(n):
    t = {}
    for i in range(1, n + 1):
        t[i * 16] = i
    total, misses = 0, 0
    for r in range(3):
        for i in range(1, n + 1):
            total = total + t[i * 16]
            if t.get(i * 16 + 1) is None:
                misses = misses + 1
    print(total, misses)
main(int(sys.argv[1]) if len(sys.argv) > 1 else 300000)
