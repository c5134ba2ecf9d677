# Sourced by the scripts that drive the real game with xdrive: playing into a level (a test) and
# measuring the running game (a benchmark). Before use: xdrive names the driver and log the
# game's log file. Processes started are listed in pids, and drive_cleanup (the EXIT trap) ends
# them and removes the scratch folder work.
work=$(mktemp -d)
pids=()
drive_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap drive_cleanup EXIT

# An X server of its own (keeps synthetic input away from anything else on a shared display);
# without Xvfb, DISPLAY stays as it is. Argument: the screen size, e.g. 1024x768x24.
drive_private_server() {
  command -v Xvfb >/dev/null || return 0
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  [[ -s "$work/display" ]] && export DISPLAY=":$(cat "$work/display")"
}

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

# From the main menu into the tutorial level, as a person would click.
drive_into_first_level() {
  await "Lua: main menu" 30
  press "Lua: choose restaurant" 400 315
  press "Lua: choose difficulty" 135 175
  press "Lua: start with difficulty 0" 400 308
  await "Lua: tutorial intro" 10
  press "LuaAction:letsplay" 400 420
}
