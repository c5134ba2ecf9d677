import sys
def main(n):
    composite = [False] * (n + 1)
    count = 0
    for i in range(2, n + 1):
        if not composite[i]:
            count = count + 1
            for j in range(i * i, n + 1, i):
                composite[j] = True
    return count
print(main(int(sys.argv[1]) if len(sys.argv) > 1 else 2000000))
