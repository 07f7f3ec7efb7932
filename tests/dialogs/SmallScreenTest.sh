#!/usr/bin/env bash
# Runs the on-screen dialog tests on a 640 x 480 display of their own: every box, the
# input configuration window and the settings window must lie wholly on it and answer.
# Usage: SmallScreenTest.sh TEST_PROGRAM OUT_DIR. Pictures of the windows go to OUT_DIR.
set -euo pipefail
program=$1
out=$2
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "SmallScreenTest: $tool is not installed" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
cd "$out"

display_file="$out/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$display_file" >"$out/xvfb.log" 2>&1 &
display_pid=$!
trap 'kill "$display_pid" 2>/dev/null || true; wait "$display_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    if grep -q '^[0-9][0-9]*$' "$display_file" 2>/dev/null; then
        break
    fi
    kill -0 "$display_pid" 2>/dev/null || { echo "SmallScreenTest: Xvfb did not start" >&2; cat "$out/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$display_file" || { echo "SmallScreenTest: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(cat "$display_file")"
export LIBGL_ALWAYS_SOFTWARE=1

status=0
"$program" 2>&1 | tee "$out/test.log" || status=$?
[ "$status" -eq 0 ] || exit "$status"
# A test skipped for want of a display proves nothing here.
if grep -q '^\[  SKIPPED \]' "$out/test.log"; then
    echo "SmallScreenTest: tests were skipped on the small display" >&2
    exit 1
fi
