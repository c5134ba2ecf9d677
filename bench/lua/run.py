#!/usr/bin/env python3
"""Runs each script benchmark with qflua and its Python twin, checks that both
print the same, and prints the time of each and the ratio (Python time / qflua time).
usage: run.py QFLUA [NAME ...] [--quick]"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
NAMES = ["fib", "loop", "method", "tablefill", "strkeys", "closures", "coroutines",
         "concat", "tconcat", "format", "patterns", "strmethods", "sort"]
QUICK_SIZE = "20"  # a smoke run: every program with a tiny input
RUNS = 3           # best of


def best_time(cmd):
    best, out = None, None
    for _ in range(RUNS):
        start = time.perf_counter()
        out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
        elapsed = time.perf_counter() - start
        best = elapsed if best is None or elapsed < best else best
    return best, out


def main():
    args = [a for a in sys.argv[1:] if a != "--quick"]
    quick = "--quick" in sys.argv
    qflua = args[0]
    names = args[1:] or NAMES
    failed = False
    if not quick:
        print(f"{'benchmark':12} {'qflua s':>9} {'python s':>9} {'ratio':>7}")
    for name in names:
        extra = [QUICK_SIZE] if quick else []
        lua = [qflua, os.path.join(HERE, name + ".lua")] + extra
        py = [sys.executable, os.path.join(HERE, name + ".py")] + extra
        if quick:
            a = subprocess.run(lua, check=True, capture_output=True, text=True).stdout
            b = subprocess.run(py, check=True, capture_output=True, text=True).stdout
            tl = tp = 1.0
        else:
            tl, a = best_time(lua)
            tp, b = best_time(py)
        same = a.split() == b.split()
        failed = failed or not same
        note = "" if same else f"  OUTPUT DIFFERS: {a.strip()!r} vs {b.strip()!r}"
        if not quick:
            print(f"{name:12} {tl:9.3f} {tp:9.3f} {tp / tl:7.2f}{note}")
        elif not same:
            print(f"{name}:{note}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
