#!/usr/bin/env bash
# Starts the game under the X server for a few seconds and checks from its log that it reached
# the main menu without a script error. Skipped (77) without a display.
set -u
game=$1
[[ -n "${DISPLAY:-}" ]] || { echo "no display"; exit 77; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$(dirname "$game")"
XDG_DATA_HOME="$data" timeout -k 5 8 "$game" >/dev/null 2>&1
log=$(find "$data" -name logfile.txt | head -1)
[[ -n "$log" ]] || { echo "no log written"; exit 1; }
if grep -q "Lua error" "$log"; then
  grep "Lua error" "$log"
  exit 1
fi
grep -q "Lua: main menu" "$log" || { echo "the main menu was not reached"; tail -20 "$log"; exit 1; }
echo "reached the main menu"
