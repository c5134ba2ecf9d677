#!/usr/bin/env bash
# Plays into the first level as a person would: the real program on an X server of its own,
# driven by synthetic clicks (xdrive) through the main menu, the restaurant and difficulty
# choice and the tutorial intro. Passes when the level starts with no script error in the log.
# Skipped (77) without a display.
set -u
game=$1
xdrive=$2
[[ -n "${DISPLAY:-}" ]] || { echo "no display"; exit 77; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A private server keeps the synthetic input away from anything else on the shared display.
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  [[ -s "$work/display" ]] && export DISPLAY=":$(cat "$work/display")"
fi

cd "$(dirname "$game")"
XDG_DATA_HOME="$work" SDL_AUDIODRIVER=dummy timeout -k 5 90 "$game" >/dev/null 2>&1 &
pids+=($!)
log="$work/Quillfen/Quorvel/logfile.txt"

# Waits up to the given seconds for the log to hold the text.
await() {
  for _ in $(seq $(( $2 * 10 ))); do
    grep -q "$1" "$log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "never logged: $1"; tail -20 "$log" 2>/dev/null; exit 1
}
# Clicks at a point of the game's window until the log holds the text (screens slide in and
# load, so an early click may land on nothing).
press() {
  local text=$1 x=$2 y=$3
  for _ in $(seq 20); do
    "$xdrive" origin Quorvel click "$x" "$y" >/dev/null 2>&1
    for _ in $(seq 10); do grep -q "$text" "$log" 2>/dev/null && return 0; sleep 0.1; done
  done
  echo "no answer to the click at $x,$y: $text"; tail -20 "$log"; exit 1
}

await "Lua: main menu" 30
press "Lua: choose restaurant" 400 315
press "Lua: choose difficulty" 135 175
press "Lua: start with difficulty 0" 400 308
await "Lua: tutorial intro" 10
press "LuaAction:letsplay" 400 420
sleep 2
if grep -E "Lua error|lua_resume error|ASSERT" "$log"; then exit 1; fi
kill -0 "${pids[-1]}" 2>/dev/null || { echo "the game ended in the level"; tail -20 "$log"; exit 1; }
echo "the level started"
