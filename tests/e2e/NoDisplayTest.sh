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
# SDL's reason repeats the driver the user asked for: its bytes reach no terminal raw.
e2e_fresh_run
unset DISPLAY WAYLAND_DISPLAY
e2e_start SDL_VIDEODRIVER=$'nosuch\e]0;T\a\x9b2J'
rc=0
e2e_wait_exit 5 || rc=$?
[ "$rc" -ne 0 ] || e2e_fail "SDL_VIDEODRIVER: the program exited with 0"
grep -qF '(nosuch\x1b]0;T\x07\x9b2J not available).' "$E2E_DIR/stderr" ||
    e2e_fail "SDL_VIDEODRIVER: the driver's name is not shown escaped: $(cat -v "$E2E_DIR/stderr")"
! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f-\xff]' "$E2E_DIR/stderr" ||
    e2e_fail "SDL_VIDEODRIVER: a control byte reached standard error raw: $(cat -v "$E2E_DIR/stderr")"
echo "SDL_VIDEODRIVER: $(grep '^Dravik:' "$E2E_DIR/stderr")"
echo "PASS"
