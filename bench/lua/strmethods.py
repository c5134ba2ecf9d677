import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
s = "Hello, World"
total = 0
for i in range(n):
    total = total + len(s) + len(s[1:5]) + ord(s[0]) + len(s.upper())
print(total)
