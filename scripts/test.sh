#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs the whole suite
# twice, as a normal build and as a sanitizer build (ASan + UBSan, halting on the first report).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"

# Tests that need a display get a private X server when none is there.
xvfb_pid=
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" ]] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
    break
  done
fi

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

status=0
for kind in normal sanitize; do
  echo "=== $kind build"
  bash "$root/scripts/build.sh" "$kind"
  echo "=== $kind tests"
  ctest --test-dir "$root/build/$kind" --output-on-failure -j "$(nproc)" --timeout 600 || status=1
done
exit $status
