#!/usr/bin/env python3
"""Runs each script benchmark with qflua and its Python twin, checks that both
print the same, and prints the median time of each and the median ratio
(Python time / qflua time) over pairs of runs that alternate the two sides.
usage: run.py QFLUA [NAME ...] [--quick] [--pairs N]"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
NAMES = ["fib", "loop", "method", "tablefill", "strkeys", "closures", "coroutines",
         "concat", "tconcat", "format", "patterns", "strmethods", "sort",
         "sieve", "mandelbrot", "bintrees", "nummap", "sortcmp"]
# The reference: the system's optimised build by its path, not whichever comes first on PATH.
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
QUICK_SIZE = "20"                 # a smoke run: every program with a tiny input
QUICK_SIZES = {"bintrees": "6"}   # where the argument is a depth, not a count
PAIRS = 5                         # the fewest pairs a ratio is the median of


def run(cmd):
    start = time.perf_counter()
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return time.perf_counter() - start, out


def main():
    argv = sys.argv[1:]
    quick = "--quick" in argv
    pairs = PAIRS
    if "--pairs" in argv:
        at = argv.index("--pairs")
        pairs = max(PAIRS, int(argv[at + 1]))
        del argv[at:at + 2]
    args = [a for a in argv if a != "--quick"]
    qflua = args[0]
    names = args[1:] or NAMES
    failed = False
    if not quick:
        print(f"python: {PYTHON}, median of {pairs} alternating pairs")
        print(f"{'benchmark':12} {'qflua s':>9} {'python s':>9} {'ratio':>7}")
    for name in names:
        extra = [QUICK_SIZES.get(name, QUICK_SIZE)] if quick else []
        lua = [qflua, os.path.join(HERE, name + ".lua")] + extra
        py = [PYTHON, os.path.join(HERE, name + ".py")] + extra
        times_lua, times_py, ratios = [], [], []
        for _ in range(1 if quick else pairs):
            tl, a = run(lua)
            tp, b = run(py)
            times_lua.append(tl)
            times_py.append(tp)
            ratios.append(tp / tl)
        same = a.split() == b.split()
        failed = failed or not same
        note = "" if same else f"  OUTPUT DIFFERS: {a.strip()!r} vs {b.strip()!r}"
        if not quick:
            print(f"{name:12} {statistics.median(times_lua):9.3f} {statistics.median(times_py):9.3f} "
                  f"{statistics.median(ratios):7.2f}{note}", flush=True)
        elif not same:
            print(f"{name}:{note}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
