#!/usr/bin/env bash
# The play command: installs what is missing, builds, and starts the game.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" normal
game="$root/build/normal/run/quorvel"
if [[ ! -x "$game" ]]; then
  echo "The game is not built yet: everything else was built under build/normal." >&2
  exit 0
fi
cd "$(dirname "$game")"
exec "$game" "$@"
