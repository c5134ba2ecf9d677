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
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/xdrive/drivegame.sh"
drive_private_server 1280x1024x24

cd "$build/run"
XDG_DATA_HOME="$work" SDL_AUDIODRIVER=dummy "$game" >/dev/null 2>"$work/stderr" &
pid=$!
pids+=($pid)
log="$work/Quillfen/Quorvel/logfile.txt"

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

drive_into_first_level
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
