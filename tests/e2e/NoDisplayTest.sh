#!/usr/bin/env bash
# The program started where no window can be shown: neither display variable set, or a
# display that does not answer. It says it needs a desktop and ends at once with a
# failure, before any box answers itself on standard error or a match runs unseen.
source "$(dirname "${BASH_SOURCE[0]}")/E2eSupport.sh"

e2e_init no_display nodisplay

# A display number no server holds: no socket and no lock.
gone=65000
while [ -e "/tmp/.X11-unix/X${gone}" ] || [ -e "/tmp/.X${gone}-lock" ]; do
    gone=$((gone - 1))
done

for display in "" ":${gone}"; do
    e2e_fresh_run
    unset WAYLAND_DISPLAY
    if [ -z "$display" ]; then
        unset DISPLAY
        case="no display variable"
    else
        export DISPLAY="$display"
        case="DISPLAY=$display"
    fi
    e2e_start
    rc=0
    e2e_wait_exit 5 || rc=$?
    ms=$(e2e_ms "$E2E_START_NS" "$(e2e_now_ns)")
    e2e_figure "no display ($case): ended after $ms ms with $rc"
    [ "$rc" -ne 0 ] || e2e_fail "$case: the program exited with 0"
    [ "$ms" -lt 2000 ] || e2e_fail "$case: the program took $ms ms to end"
    grep -q '^Dravik: the game needs a desktop to open its window in, and no display could be opened (.\+)\.$' \
        "$E2E_DIR/stderr" || e2e_fail "$case: no word that a desktop is needed"
    for box in "Dravik Survey" "How to Play" "no display: answered"; do
        ! grep -qF "$box" "$E2E_DIR/stderr" || e2e_fail "$case: the box \"$box\" answered itself on standard error"
    done
    [ ! -s "$E2E_FRAMES" ] || e2e_fail "$case: frames were drawn"
    echo "$case: $(grep '^Dravik:' "$E2E_DIR/stderr")"
done
echo "PASS"
