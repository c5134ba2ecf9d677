#!/usr/bin/env bash
# soak.sh AUTOPLAY MINUTES [memory]: the auto-player's timed run (career and endless in turn)
# for the minutes given. Passes when it ends with exit 0 (no script error, assertion, crash,
# stall, nor a sanitizer's report at exit) and won every career level it finished. From 30
# minutes on it must have played levels or shifts out; with "memory" (the normal build: a
# sanitizer's own bookkeeping grows by design), the resident memory of minute 30 must be at most
# 5 % above that of minute 10 (each minute's highest figure).
set -u
autoplay=$1
minutes=$2
check_memory=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$(dirname "$autoplay")"
"$autoplay" --minutes "$minutes" --memory >"$work/out" 2>"$work/err"
status=$?
grep -v '^fps:' "$work/err" | grep -v ' resident ' | tail -20
cat "$work/out"
grep ' resident ' "$work/err"
[[ $status -eq 0 ]] || { echo "autoplay exited with $status"; exit 1; }
if grep -q '^career .*: lost' "$work/out"; then echo "a career level was lost"; exit 1; fi
if (( minutes >= 30 )); then
  [[ -s "$work/out" ]] || { echo "no level or shift was played out"; exit 1; }
fi
if (( minutes >= 30 )) && [[ "$check_memory" == memory ]]; then
  at10=$(sed -n 's/^autoplay: minute 10 resident \([0-9]*\) kB$/\1/p' "$work/err")
  at30=$(sed -n 's/^autoplay: minute 30 resident \([0-9]*\) kB$/\1/p' "$work/err")
  [[ -n "$at10" && -n "$at30" ]] || { echo "no memory figures for minutes 10 and 30"; exit 1; }
  echo "resident memory: minute 10 $at10 kB, minute 30 $at30 kB"
  (( at30 * 100 <= at10 * 105 )) || { echo "resident memory grew more than 5 %"; exit 1; }
fi
echo "soak passed"
