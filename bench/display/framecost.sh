#!/usr/bin/env bash
# framecost.sh BUILD_DIR [SECONDS]: the CPU the real game takes on a private X server, with
# nothing moving on the main menu and then in the first level (played into as a person would,
# through xdrive's clicks), as a share of one core and, in the level, per frame at the frame rate
# the game reports. Prints two lines; exits 77 without Xvfb or xdrive.
set -u
build=$(cd "$1" && pwd)
seconds=${2:-10}
game=$build/run/quorvel
xdrive=$(find "$build/tools" -name xdrive -type f | head -1)
command -v Xvfb >/dev/null && [[ -x $game && -n $xdrive ]] || { echo "needs Xvfb, the game and xdrive"; exit 77; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

cd "$build/run"
XDG_DATA_HOME="$work" SDL_AUDIODRIVER=dummy "$game" >/dev/null 2>"$work/stderr" &
pid=$!
pids+=($pid)
log="$work/Quillfen/Quorvel/logfile.txt"

await() {
  for _ in $(seq $(( $2 * 10 ))); do grep -q "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done
  echo "never logged: $1"; exit 1
}
press() {
  for _ in $(seq 20); do
    "$xdrive" origin Quorvel click "$2" "$3" >/dev/null 2>&1
    for _ in $(seq 10); do grep -q "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done
  done
  echo "no answer to the click at $2,$3: $1"; exit 1
}
# Percent of one core the game's threads used over the measured seconds.
share() {
  local before after
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$seconds"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  awk -v d=$(( after - before )) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.2f", d * 100 / (hz * s) }'
}

await "Lua: main menu" 30
sleep 3
"$xdrive" origin Quorvel move 700 550 >/dev/null 2>&1
sleep 1
echo "idle main menu: $(share) % of a core"

press "Lua: choose restaurant" 400 315
press "Lua: choose difficulty" 135 175
press "Lua: start with difficulty 0" 400 235
await "Lua: tutorial intro" 10
press "LuaAction:letsplay" 400 420
sleep 3
"$xdrive" origin Quorvel move 700 550 >/dev/null 2>&1
lines=$(wc -l < "$work/stderr")
level=$(share)
fps=$(tail -n +$(( lines + 1 )) "$work/stderr" | awk '/^fps:/ { f += $2; n++ } END { if (n) printf "%.1f", f / n }')
if [[ -n $fps ]]; then
  echo "level 1: $level % of a core at $fps frames a second, $(awk -v s="$level" -v f="$fps" 'BEGIN { printf "%.2f", s * 10 / f }') ms of CPU a frame"
else
  echo "level 1: $level % of a core"
fi
