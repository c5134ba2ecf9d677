import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 6000000
class Counter:
    def __init__(self):
        self.value = 0
    def add(self, k):
        self.value = self.value + k
c = Counter()
for i in range(n):
    c.add(1)
print(c.value)
