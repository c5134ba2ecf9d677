import sys
def main(n):
    maxiter = 50
    inside, steps = 0, 0
    for y in range(n):
        ci = 2 * y / n - 1
        for x in range(n):
            cr = 2.5 * x / n - 2
            zr, zi, k = 0.0, 0.0, 0
            while k < maxiter:
                zr2, zi2 = zr * zr, zi * zi
                if zr2 + zi2 > 4:
                    break
                zi = 2 * zr * zi + ci
                zr = zr2 - zi2 + cr
                k = k + 1
            if k == maxiter:
                inside = inside + 1
            steps = steps + k
    print(inside, steps)
main(int(sys.argv[1]) if len(sys.argv) > 1 else 500)
