import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
total = 0
for i in range(1, n + 1):
    s = "item" + str(i) + ":" + "x"
    total = total + len(s)
acc = ""
for i in range(n // 50):
    acc = acc + "ab"
print(total + len(acc))
