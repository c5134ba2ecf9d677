import functools
import sys
def main(n):
    state = 1
    numbers = []
    for i in range(n):
        state = (state * 214013 + 2531011) & 4294967295
        numbers.append(state >> 8)
    numbers.sort(key=functools.cmp_to_key(lambda a, b: -1 if a > b else (1 if b > a else 0)))
    print(numbers[0], numbers[(n >> 1) - 1], numbers[n - 1])
main(int(sys.argv[1]) if len(sys.argv) > 1 else 200000)
