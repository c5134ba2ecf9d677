#!/usr/bin/env bash
# build.sh [normal|sanitize] : configures and builds one build tree under build/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kind=${1:-normal}
jobs=$(nproc)
case "$kind" in
  normal)
    cmake -S "$root" -B "$root/build/normal" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null ;;
  sanitize)
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/sanitize" -G Ninja \
      -DCMAKE_BUILD_TYPE=Debug -DQF_SANITIZE=ON >/dev/null ;;
  *) echo "build.sh: unknown build kind '$kind'" >&2; exit 2 ;;
esac
cmake --build "$root/build/$kind" -j "$jobs"
