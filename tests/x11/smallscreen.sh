#!/usr/bin/env bash
# On a screen too small for its window, the program says it is trying full screen and, once the
# message is accepted, runs in full screen: it never waits unseen for a window nobody can bring
# to the front.
# smallscreen.sh <program> <xdrive>; 77 (skipped) without Xvfb.
set -u
program=$1
xdrive=$2
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/xdrive/drivegame.sh"
drive_private_server 640x480x24

env -u QUORVEL_BACKENDS SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work" "$program" >/dev/null 2>&1 &
pids+=($!)
log="$work/Quillfen/Quorvel/logfile.txt"

await "MessageBox Error: Failed to initialize windowed mode. Trying full screen." 30
sleep 0.5
"$xdrive" move 320 240 key Return >/dev/null  # the box is centred on the screen and takes Return
await "TDXContext::Create full:800x600" 10
await "mDxContext->Create succeeded." 10
await "Lua: main menu" 10
echo "ok"
