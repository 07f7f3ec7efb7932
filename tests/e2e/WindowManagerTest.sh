#!/usr/bin/env bash
# Full screen under a window manager (openbox), through the boxes that come up over it:
# Alt+Return, a practice match played to its end under a sped-up faked clock, "Game Over!"
# answered Yes, then the study's boxes. While a box is up it has the keys and lies above
# the game; once it is answered the game is on the screen again, full screen, and drawing.
source "$(dirname "${BASH_SOURCE[0]}")/E2eSupport.sh"

[ -f "${E2E_FAKETIME_LIB:-}" ] || e2e_fail "no libfaketime at '${E2E_FAKETIME_LIB:-}'"
# A smaller screen gives a smaller full-screen frame, which the software rasterizer draws faster.
export E2E_SCREEN=800x600x24
e2e_init window_manager
e2e_start_window_manager
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

# e2e_until SECONDS COMMAND...: true once the command succeeds within the time.
e2e_until()
{
    local seconds=$1
    shift
    local deadline=$(($(date +%s) + seconds))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# The game's window is on the screen, covers it, and the window manager holds it full
# screen and not iconified.
game_full_screen()
{
    local info state
    info=$(xwininfo -id "$game" 2>/dev/null) || return 1
    grep -q 'Map State: IsViewable' <<<"$info" || return 1
    grep -q "Width: ${screen_w}\$" <<<"$info" && grep -q "Height: ${screen_h}\$" <<<"$info" || return 1
    state=$(xprop -id "$game" WM_STATE _NET_WM_STATE 2>/dev/null) || return 1
    grep -q 'window state: Normal' <<<"$state" && grep -q '_NET_WM_STATE_FULLSCREEN' <<<"$state" &&
        ! grep -q '_NET_WM_STATE_HIDDEN' <<<"$state"
}

describe_game()
{
    echo "$(xwininfo -id "$game" 2>&1 | grep -E 'Map State|Width|Height' | tr -s ' \n' ' ')" \
        "$(xprop -id "$game" WM_STATE _NET_WM_STATE 2>&1 | tr -s '\t\n' ' ')"
}

go_full_screen()
{
    game=$(e2e_wait_window Dravik 30) || exit 1
    timeout 20 xdotool windowactivate --sync "$game" || e2e_fail "cannot activate the game's window"
    timeout 20 xdotool key alt+Return || e2e_fail "cannot type Alt+Return"
    e2e_until 20 game_full_screen || e2e_fail "Alt+Return did not make the game full screen: $(describe_game)"
}

# The box has the keys by itself and lies above the game, which stays full screen below it.
box_over_game()
{
    box=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$box" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ] || return 1
    # The window manager's clients from bottom to top, in hexadecimal.
    local stacking ids i g=-1 b=-1
    stacking=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null) || return 1
    read -ra ids <<<"$(sed 's/^[^#]*# //; s/,//g' <<<"$stacking")"
    for i in "${!ids[@]}"; do
        ((ids[i] == game)) && g=$i
        ((ids[i] == box)) && b=$i
    done
    ((g >= 0 && b > g)) || return 1
    game_full_screen
}

# check_box TITLE KEY [SECONDS [SHOT]]: the box over the game (the whole screen saved as
# the PNG SHOT under E2E_OUT when given), then answered.
check_box()
{
    local title=$1 key=$2 seconds=${3:-60} shot=${4:-}
    e2e_wait_window "$title" "$seconds" >/dev/null
    e2e_until 20 box_over_game "$title" ||
        e2e_fail "\"$title\" is not focused above the full-screen game: focus $(xdotool getwindowfocus), $(describe_game)"
    if [ -n "$shot" ]; then
        rm -f "$E2E_OUT/$shot"
        timeout 60 import -window root "$E2E_OUT/$shot" || e2e_fail "cannot take a screenshot of the screen"
        echo "screenshot: $E2E_OUT/$shot"
    fi
    e2e_answer "$title" "$key"
}

game_drawing_after_box()
{
    local what=$1
    e2e_until 20 game_full_screen || e2e_fail "after $what the game is not back full screen: $(describe_game)"
    e2e_wait_frames "$E2E_ANSWERED_NS" Dravik 30 60
    game_full_screen || e2e_fail "after $what the game left full screen: $(describe_game)"
    [ "$(xdotool getwindowfocus)" = "$game" ] || e2e_fail "after $what the game does not have the keys"
}

e2e_measure_speed window_manager go_full_screen
e2e_start_faked
# Alt+Return, the full-screen key, is no answer: the open box stays open.
survey=$(e2e_wait_window "Dravik Survey" 120) || exit 1
timeout 20 xdotool windowfocus --sync "$survey" || e2e_fail "cannot focus \"Dravik Survey\""
timeout 20 xdotool key alt+Return || e2e_fail "cannot type Alt+Return"
sleep 1
xwininfo -id "$survey" 2>/dev/null | grep -q 'IsViewable' || e2e_fail "Alt+Return answered \"Dravik Survey\""
e2e_answer "Dravik Survey" n 120
e2e_answer "How to Play" Return
go_full_screen
practice_ns=$(e2e_now_ns)

# The practice match runs to its end; its box comes up over the full-screen game.
check_box "Game Over!" y "$E2E_WAIT_MATCH"
e2e_figure "window manager: practice match played in $(e2e_ms "$practice_ns" "$E2E_ANSWERED_NS") ms"
check_box "How to Play" Return 60 WindowManagerTest_BoxOverFullScreen.png
check_box "Survey Introduction" Return
game_drawing_after_box "\"Survey Introduction\""
e2e_screenshot Dravik WindowManagerTest_FullScreenAfterBoxes.png

kill -TERM "$E2E_PID"
rc=0
e2e_wait_exit 60 || rc=$?
[ "$rc" -eq 0 ] || e2e_fail "the program exited with $rc after SIGTERM"
echo "PASS"
