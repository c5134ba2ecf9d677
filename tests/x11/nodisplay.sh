#!/usr/bin/env bash
# Without an X display the program says which display it could not open, on standard error and in
# its log, and exits non-zero: it never runs unseen on the in-memory back ends.
# nodisplay.sh <program>
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect <case> <text the message must hold> [DISPLAY value]
expect() {
    local name=$1 text=$2
    local home="$work/$name"
    mkdir -p "$home/data" "$home/run"
    local settings=(-u QUORVEL_BACKENDS -u DISPLAY XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run")
    [ $# -ge 3 ] && settings+=(DISPLAY="$3")
    env "${settings[@]}" timeout 20 "$program" >/dev/null 2>"$home/stderr"
    local status=$?
    local log
    log=$(find "$home/data" -name logfile.txt | head -n 1)
    if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
        echo "FAIL $name: exit status $status (want non-zero, without running on)"; failed=1
    fi
    if ! grep -qF -- "$text" "$home/stderr"; then
        echo "FAIL $name: standard error lacks '$text':"; cat "$home/stderr"; failed=1
    fi
    if [ -z "$log" ] || ! grep -qF -- "$text" "$log"; then
        echo "FAIL $name: the log lacks '$text'"; failed=1
    fi
}

expect unset "DISPLAY is not set"
expect unreachable 'cannot open the X display ":4711"' ":4711"
[ "$failed" -eq 0 ] && echo "ok"
exit "$failed"
