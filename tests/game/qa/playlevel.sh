#!/usr/bin/env bash
# Plays into the first level as a person would: the real program on an X server of its own,
# driven by synthetic clicks (xdrive) through the main menu, the restaurant and difficulty
# choice and the tutorial intro. Passes when the level starts with no script error in the log.
# Skipped (77) without a display.
set -u
game=$1
xdrive=$2
[[ -n "${DISPLAY:-}" ]] || { echo "no display"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/../../../tools/xdrive/drivegame.sh"
drive_private_server 1024x768x24

cd "$(dirname "$game")"
XDG_DATA_HOME="$work" SDL_AUDIODRIVER=dummy timeout -k 5 90 "$game" >/dev/null 2>&1 &
pids+=($!)
log="$work/Quillfen/Quorvel/logfile.txt"

drive_into_first_level
sleep 2
if grep -E "Lua error|lua_resume error|ASSERT" "$log"; then exit 1; fi
kill -0 "${pids[-1]}" 2>/dev/null || { echo "the game ended in the level"; tail -20 "$log"; exit 1; }
echo "the level started"
