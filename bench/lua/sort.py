import functools
import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 200000
state = 1
def random15():
    global state
    state = (state * 214013 + 2531011) & 4294967295
    return (state >> 16) & 32767
numbers, words = [], []
for i in range(n):
    numbers.append(random15() * 32768 + random15())
    words.append("w" + str(random15()))
numbers.sort()
words.sort(key=functools.cmp_to_key(lambda a, b: -1 if a > b else (1 if b > a else 0)))
print(numbers[0], numbers[n - 1], words[0], words[n - 1], sep="\t")
