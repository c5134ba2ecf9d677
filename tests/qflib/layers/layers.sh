#!/usr/bin/env bash
# The engine's layers hold: X11, SDL and curl headers only under platform/sys, and no engine
# library needs a symbol that only a library above it defines (qfsys < qfplatform < qfcore < qflib).
# layers.sh <source root> <nm> <libqfsys.a> <libqfplatform.a> <libqfcore.a> <libqflib.a>
set -u
root=$1
nm=$2
shift 2
libs=("$@")
names=(qfsys qfplatform qfcore qflib)
failed=0

outside=$(grep -rnE '#include *[<"](X11/|SDL|curl/)' "$root/sdk/qflib" "$root/game" \
    --include='*.cpp' --include='*.h' --include='*.inc' | grep -v "^$root/sdk/qflib/src/platform/sys/")
if [ -n "$outside" ]; then
    echo "FAIL: system headers above sys:"; echo "$outside"; failed=1
fi

defined() { "$nm" -C --defined-only "$1" | awk '$2 ~ /^[TDBRWV]$/ {$1 = ""; $2 = ""; print substr($0, 3)}' | sort -u; }
undefined() { "$nm" -C -u "$1" | awk 'NF >= 2 {$1 = ""; print substr($0, 2)}' | sort -u; }
for low in 0 1 2; do
    for high in $(seq $((low + 1)) 3); do
        upward=$(comm -12 <(undefined "${libs[$low]}") <(defined "${libs[$high]}"))
        if [ -n "$upward" ]; then
            echo "FAIL: ${names[$low]} needs ${names[$high]}:"; echo "$upward" | head -20; failed=1
        fi
    done
done
[ "$failed" -eq 0 ] && echo "ok"
exit "$failed"
