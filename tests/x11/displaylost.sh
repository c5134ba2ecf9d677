#!/usr/bin/env bash
# When its X server goes away under it, the program says so on standard error and in its log and
# exits non-zero at once: it never hangs on the dead connection (a hung process would keep the
# single-instance lock, and the game would not start again).
# displaylost.sh <program>; 77 (skipped) without Xvfb.
set -u
program=$1
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/xdrive/drivegame.sh"
drive_private_server 1024x768x24
server=${pids[-1]}

env -u QUORVEL_BACKENDS SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work" "$program" >/dev/null 2>"$work/stderr" &
game=$!
pids+=("$game")
log="$work/Quillfen/Quorvel/logfile.txt"
await "Lua: main menu" 30

kill "$server"
status=""
for _ in $(seq 100); do
    if ! kill -0 "$game" 2>/dev/null; then wait "$game"; status=$?; break; fi
    sleep 0.1
done
failed=0
text="lost the connection to the X display \"$DISPLAY\""
if [[ -z "$status" ]]; then
    echo "FAIL: still running 10 s after the X server went away"; failed=1
elif [[ "$status" -eq 0 ]]; then
    echo "FAIL: exit status 0 (want non-zero)"; failed=1
fi
grep -qF -- "$text" "$work/stderr" || { echo "FAIL: standard error lacks '$text':"; cat "$work/stderr"; failed=1; }
grep -qF -- "$text" "$log" || { echo "FAIL: the log lacks '$text'"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok"
exit "$failed"
