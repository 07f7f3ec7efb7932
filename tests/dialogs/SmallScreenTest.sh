#!/usr/bin/env bash
# Runs the on-screen dialog tests on a 640 x 480 display of their own, first bare, then
# under a window manager (openbox): every box, the input configuration window and the
# settings window must lie wholly on it, the window manager's frame included, and answer.
# Usage: SmallScreenTest.sh TEST_PROGRAM OUT_DIR. Pictures of the windows go to OUT_DIR,
# those taken under the window manager to OUT_DIR/window_manager.
set -euo pipefail
program=$1
out=$2
for tool in Xvfb xdotool xwininfo xprop import openbox; do
    command -v "$tool" >/dev/null || { echo "SmallScreenTest: $tool is not installed" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
cd "$out"

display_file="$out/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$display_file" >"$out/xvfb.log" 2>&1 &
display_pid=$!
wm_pid=""
cleanup()
{
    local pid
    for pid in $wm_pid $display_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT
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

# run_tests DIR: the tests, with their pictures and log in DIR.
run_tests()
{
    local dir=$1 status=0
    (cd "$dir" && "$program") 2>&1 | tee "$dir/test.log" || status=$?
    [ "$status" -eq 0 ] || exit "$status"
    # A test skipped for want of a display proves nothing here.
    if grep -q '^\[  SKIPPED \]' "$dir/test.log"; then
        echo "SmallScreenTest: tests were skipped on the small display" >&2
        exit 1
    fi
}

run_tests "$out"

# Openbox frames each window with a title bar and borders, which must fit as well. It
# manages the screen once it names itself on the root window.
mkdir -p "$out/window_manager"
openbox --sm-disable >"$out/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "SmallScreenTest: openbox did not take the display" >&2; cat "$out/openbox.log" >&2; exit 1; }
run_tests "$out/window_manager"
