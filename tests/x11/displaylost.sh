#!/usr/bin/env bash
# When its X server goes away under it, the program says so on standard error and in its log and
# exits non-zero at once: it never hangs on the dead connection (a hung process would keep the
# single-instance lock, and the game would not start again).
# displaylost.sh <program>; 77 (skipped) without Xvfb.
set -u
program=$1
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }
work=$(mktemp -d)
pids=()
trap 'for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
pids+=("$server")
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
display=":$(cat "$work/display")"

mkdir -p "$work/data" "$work/run"
env -u QUORVEL_BACKENDS DISPLAY="$display" SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work/run" "$program" >/dev/null 2>"$work/stderr" &
game=$!
pids+=("$game")

# The menu is up once the game's scripts say so.
for _ in $(seq 300); do
    log=$(find "$work/data" -name logfile.txt | head -n 1)
    [[ -n "$log" ]] && grep -q "Lua: main menu" "$log" && break
    sleep 0.1
done
[[ -n "$log" ]] && grep -q "Lua: main menu" "$log" || { echo "FAIL: the menu never came up"; cat "$work/stderr"; exit 1; }

kill "$server"
status=""
for _ in $(seq 100); do
    if ! kill -0 "$game" 2>/dev/null; then wait "$game"; status=$?; break; fi
    sleep 0.1
done
failed=0
text="lost the connection to the X display \"$display\""
if [[ -z "$status" ]]; then
    echo "FAIL: still running 10 s after the X server went away"; failed=1
elif [[ "$status" -eq 0 ]]; then
    echo "FAIL: exit status 0 (want non-zero)"; failed=1
fi
grep -qF -- "$text" "$work/stderr" || { echo "FAIL: standard error lacks '$text':"; cat "$work/stderr"; failed=1; }
grep -qF -- "$text" "$log" || { echo "FAIL: the log lacks '$text'"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok"
exit "$failed"
