#!/usr/bin/env bash
# On a screen too small for its window, the program says it is trying full screen and, once the
# message is accepted, runs in full screen: it never waits unseen for a window nobody can bring
# to the front.
# smallscreen.sh <program> <xdrive>; 77 (skipped) without Xvfb.
set -u
program=$1
xdrive=$2
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }
work=$(mktemp -d)
pids=()
trap 'for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

mkdir -p "$work/data" "$work/run"
env -u QUORVEL_BACKENDS SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" \
    "$program" >/dev/null 2>&1 &
pids+=($!)

# Waits up to 20 s for the log to hold the text.
await() {
    for _ in $(seq 200); do
        log=$(find "$work/data" -name logfile.txt | head -n 1)
        [[ -n "$log" ]] && grep -qF -- "$1" "$log" && return 0
        sleep 0.1
    done
    echo "FAIL: never logged: $1"; [[ -n "$log" ]] && grep -v CALLIBRATION "$log" | tail -15; exit 1
}

await "MessageBox Error: Failed to initialize windowed mode. Trying full screen."
# The box is centred on the screen and takes Return.
sleep 0.5
"$xdrive" move 320 240 key Return >/dev/null
await "TDXContext::Create full:800x600"
await "mDxContext->Create succeeded."
await "Lua: main menu"
echo "ok"
