#!/usr/bin/env bash
# Full screen under a window manager (openbox), through the boxes that come up over it:
# Alt+Return, a practice match played to its end under a sped-up faked clock, "Game Over!"
# answered Yes, then the study's boxes up to "Survey Part 2". While a box is up it has the
# keys and lies above the game, also after a click on the game; once it is answered the
# game is on the screen again, full screen, and drawing. Then in a window: what a box
# uncovers of the game shows the game again, not the box's remains. Before all that, in a
# window on the real clock: each box is a modal dialog of the game's window; 70,000 mouse
# motions over the game under a box neither keep the box from its key nor SIGTERM from
# ending the game; a click on the game's close button under a box goes nowhere; another
# program activated comes over the box, and a click on the game brings the box back; Right
# let go under F4's settings moves player 1 on its next press as far as on the press after
# it. At the end, on a 640 x 480 screen: after F4, Fullscreen, OK the question sits on white.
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

# take_screen FILE: the whole screen as a PNG under E2E_OUT.
take_screen()
{
    rm -f "$E2E_OUT/$1"
    timeout 60 import -window root "$E2E_OUT/$1" || e2e_fail "cannot take a screenshot of the screen"
    echo "screenshot: $E2E_OUT/$1"
}

# box_up TITLE SECONDS: the box comes up within the time, focused above the game.
box_up()
{
    e2e_wait_window "$1" "$2" >/dev/null
    e2e_until 20 box_over_game "$1" ||
        e2e_fail "\"$1\" is not focused above the full-screen game: focus $(xdotool getwindowfocus), $(describe_game)"
}

# check_box TITLE KEY [SECONDS [SHOT]]: the box over the game (the whole screen saved as
# the PNG SHOT under E2E_OUT when given), then answered.
check_box()
{
    local title=$1 key=$2 seconds=${3:-60} shot=${4:-}
    box_up "$title" "$seconds"
    [ -z "$shot" ] || take_screen "$shot"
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

# answer_held TITLE KEY: the key typed into whatever has the keys, no window focused for
# it; the box must close. Sets E2E_ANSWERED_NS.
answer_held()
{
    local title=$1 key=$2 id
    id=$(e2e_wait_window "$title" 10) || exit 1
    E2E_ANSWERED_NS=$(e2e_now_ns)
    timeout 20 xdotool key "$key" || e2e_fail "cannot type $key"
    e2e_wait_gone "$id" 30 || e2e_fail "\"$title\" stayed open after $key: it had lost the keys"
}

# click_beside_box TITLE KEY [SECONDS [SHOT]]: the box over the game, then one click on the
# game in a corner of the screen, far from the centred box: the box is still above the game
# with the keys (the screen saved as SHOT when given), and the key answers it.
click_beside_box()
{
    local title=$1 key=$2 seconds=${3:-60} shot=${4:-}
    box_up "$title" "$seconds"
    timeout 20 xdotool mousemove 8 8 click 1 || e2e_fail "cannot click on the game"
    sleep 1
    e2e_until 20 box_over_game "$title" ||
        e2e_fail "after a click on the game \"$title\" is not focused above it: focus $(xdotool getwindowfocus)," \
            "stacking $(xprop -root _NET_CLIENT_LIST_STACKING), $(describe_game)"
    [ -z "$shot" ] || take_screen "$shot"
    answer_held "$title" "$key"
}

# frame_of ID: where the window lies with the window manager's frame: X Y WIDTH HEIGHT.
frame_of()
{
    local x y w h l=0 r=0 t=0 b=0 extents
    read -r x y w h < <(client_of "$1") || return 1
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
    [ -z "$extents" ] || read -r l r t b <<<"$extents"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# client_of ID: the window's own area, without the frame: X Y WIDTH HEIGHT.
client_of()
{
    local info
    info=$(xwininfo -id "$1") || return 1
    awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } $1 == "Width:" { w = $2 }
        $1 == "Height:" { h = $2 } END { print x, y, w, h }' <<<"$info"
}

# rect X Y W H: the ImageMagick rectangle of that area.
rect() { echo "rectangle $1,$2 $(($1 + $3 - 1)),$(($2 + $4 - 1))"; }

# ---------------------------------------------------------------------------------------
# A box left open, in a window, on the real clock: the game's events do not pile up, a
# close click on the game goes nowhere, and the box is above the game only.

# The box is a modal dialog transient for the game, not a window above every program.
check_dialog()
{
    local title=$1 id props
    id=$(e2e_wait_window "$title" 30) || exit 1
    props=$(xprop -id "$id" WM_TRANSIENT_FOR _NET_WM_STATE _NET_WM_WINDOW_TYPE 2>&1)
    grep -q "WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$game")\$" <<<"$props" &&
        grep -q '_NET_WM_STATE_MODAL' <<<"$props" && ! grep -q '_NET_WM_STATE_ABOVE' <<<"$props" &&
        grep -q '_NET_WM_WINDOW_TYPE_DIALOG' <<<"$props" ||
        e2e_fail "\"$title\" is not a modal dialog of the game's window: $(tr -s '\n' ' ' <<<"$props")"
}

# 70,000 motions of the mouse over the game, beside the box: more events than SDL's queue holds.
flood_game()
{
    local x y w h
    read -r x y w h < <(client_of "$game") || e2e_fail "the game's window is gone"
    awk -v x=$((x + 12)) -v y=$((y + h - 12)) \
        'BEGIN { for (i = 0; i < 70000; i++) printf "mousemove %d %d\n", x + i % 2, y - i % 3 }' |
        timeout 300 xdotool - || e2e_fail "cannot move the mouse over the game"
}

# stack_index ID: where the window lies among the window manager's clients, from the bottom.
stack_index()
{
    local ids i
    read -ra ids <<<"$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/^[^#]*# //; s/,//g')"
    for i in "${!ids[@]}"; do
        ((ids[i] == $1)) && echo "$i" && return 0
    done
    echo -1
}

# above LOWER UPPER: UPPER lies above LOWER.
above() { (($(stack_index "$2") > $(stack_index "$1") && $(stack_index "$1") >= 0)); }

# The mouse over the game under "Dravik Survey" far more often than SDL's queue holds
# events: N still answers it; after the same flood under "How to Play" SIGTERM still ends
# the game at once, with its settings saved.
e2e_start
game=$(e2e_wait_window Dravik 120) || exit 1
check_dialog "Dravik Survey"
flood_game
e2e_answer "Dravik Survey" n 30
check_dialog "How to Play"
flood_game
e2e_end_by TERM 5 "after a flood of motions under a box"
e2e_check_settings

# A click on the game's close button (openbox draws it at the frame's top right) while a box
# is up goes nowhere: the game goes on after the box.
e2e_fresh_run
e2e_start
game=$(e2e_wait_window Dravik 120) || exit 1
e2e_wait_window "Dravik Survey" 120 >/dev/null
read -r fx fy fw fh < <(frame_of "$game")
read -r _ _ frame_top _ < <(xprop -id "$game" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')
timeout 20 xdotool mousemove $((fx + fw - 12)) $((fy + frame_top / 2)) click 1 || e2e_fail "cannot click the close button"
sleep 1
e2e_answer "Dravik Survey" n 30
box=$(e2e_wait_window "How to Play" 30) || exit 1

# Another program activated while the box is up comes above it; a click on the game then
# brings the box back above the game, with the keys.
xmessage -title "Another Program" -geometry +4+4 "Another program, activated over the box" &
other_pid=$!
other=$(e2e_wait_window "Another Program" 30) || exit 1
timeout 20 xdotool windowactivate --sync "$other" || e2e_fail "cannot activate the other program"
other_over_box() { above "$box" "$other" && above "$game" "$box"; }
e2e_until 10 other_over_box ||
    e2e_fail "the other program is not above \"How to Play\": stacking $(xprop -root _NET_CLIENT_LIST_STACKING)"
take_screen WindowManagerTest_OtherProgramOverBox.png
read -r gx gy gw gh < <(client_of "$game")
timeout 20 xdotool mousemove $((gx + gw - 12)) $((gy + gh - 12)) click 1 || e2e_fail "cannot click on the game"
box_back() { above "$game" "$box" && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ]; }
e2e_until 10 box_back ||
    e2e_fail "a click on the game did not bring \"How to Play\" back above it: focus $(xdotool getwindowfocus)," \
        "stacking $(xprop -root _NET_CLIENT_LIST_STACKING)"
take_screen WindowManagerTest_BoxBackAfterClick.png
kill "$other_pid" 2>/dev/null
wait "$other_pid" 2>/dev/null
answer_held "How to Play" Return
e2e_wait_frames "$E2E_ANSWERED_NS" Dravik 30 60
e2e_running || e2e_fail "the close click made under the box ended the game"
e2e_end_by TERM 30

# ---------------------------------------------------------------------------------------
# A key let go under a box, in a window on the real clock: Right held, F4, Right let go
# while the settings are up, Escape; the next 2 s press of Right moves player 1 as far as
# the press after it, measured on screenshots of the game.

# sphere_at FILE: where player 1 lies in the screenshot FILE under E2E_OUT, "X Y": the
# centre of the one round green blob below the score (the goal's frame is green too, but
# no round blob).
sphere_at()
{
    convert "$E2E_OUT/$1" -fx 'g > 1.6 * r + 0.03 && g > 1.6 * b + 0.03 ? 1 : 0' -threshold 50% \
        -define connected-components:verbose=true -define connected-components:area-threshold=30 \
        -connected-components 8 null: 2>/dev/null |
        awk 'NR > 1 && $NF ~ /255/ {
                split($2, box, /[x+]/); split($3, centre, ",")
                w = box[1]; h = box[2]
                if (box[4] > 90 && w >= 10 && h >= 10 && w <= 1.6 * h && h <= 1.6 * w && $4 >= 0.5 * w * h) {
                    n++; at = sprintf("%.0f %.0f", centre[1], centre[2])
                }
            }
            END { if (n == 1) print at }'
}

# player_shot NAME: a screenshot of the game as NAME.png under E2E_OUT; prints where player 1 lies.
player_shot()
{
    local at
    e2e_screenshot Dravik "$1.png" >/dev/null || exit 1
    at=$(sphere_at "$1.png")
    [ -n "$at" ] || e2e_fail "player 1 is not to be found in $E2E_OUT/$1.png"
    echo "$at"
}

# player_at_rest NAME: screenshots until player 1 lies where it lay in the one before; prints where.
player_at_rest()
{
    local last="" at i
    for i in $(seq 1 120); do
        at=$(player_shot "$1") || exit 1
        [ "$at" != "$last" ] || { echo "$at"; return 0; }
        last=$at
    done
    e2e_fail "player 1 does not come to rest (see $E2E_OUT/$1.png)"
}

# player_pressed KEY NAME: KEY held for 2 s, a screenshot taken before it is let go; prints
# where player 1 lies in it.
player_pressed()
{
    local at
    timeout 20 xdotool keydown "$1" || e2e_fail "cannot press $1"
    sleep 2
    at=$(player_shot "$2") || exit 1
    timeout 20 xdotool keyup "$1" || e2e_fail "cannot let go of $1"
    echo "$at"
}

e2e_fresh_run
e2e_start
e2e_answer "Dravik Survey" n 120
e2e_answer "How to Play" Return
game=$(e2e_wait_window Dravik 30) || exit 1
timeout 20 xdotool windowactivate --sync "$game" || e2e_fail "cannot activate the game's window"
player_at_rest WindowManagerTest_HeldKeyStart >/dev/null || exit 1
timeout 20 xdotool keydown Right key F4 || e2e_fail "cannot hold Right and type F4"
settings=$(e2e_wait_window "Direct3D Settings" 30) || exit 1
settings_keys() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$settings" ]; }
e2e_until 20 settings_keys || e2e_fail "the settings after F4 do not have the keys"
timeout 20 xdotool keyup Right || e2e_fail "cannot let go of Right"
e2e_answer "Direct3D Settings" Escape
game_keys() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$game" ]; }
e2e_until 20 game_keys || e2e_fail "the game does not have the keys back after the settings"
read -r x0 _ < <(player_at_rest WindowManagerTest_HeldKeyBefore) || exit 1
read -r x1 _ < <(player_pressed Right WindowManagerTest_HeldKeyFirstPress) || exit 1
# The press after it goes the way with the more room.
read -r x2 _ < <(player_at_rest WindowManagerTest_HeldKeyBeforeNext) || exit 1
read -r shot_w < <(identify -format '%w' "$E2E_OUT/WindowManagerTest_HeldKeyBeforeNext.png")
next=Right
[ $((2 * x2)) -le "$shot_w" ] || next=Left
read -r x3 _ < <(player_pressed "$next" WindowManagerTest_HeldKeyNextPress) || exit 1
first=$((x1 - x0))
after=$((x3 - x2))
[ "$next" = Right ] || after=$((-after))
e2e_figure "window manager: after Right let go under F4's settings, a 2 s press of Right moved player 1 $first px," \
    "the press of $next after it $after px"
[ "$after" -ge 100 ] ||
    e2e_fail "the press of $next after the first moved player 1 only $after px (see $E2E_OUT/WindowManagerTest_HeldKeyNextPress.png)"
[ $((2 * first)) -ge "$after" ] ||
    e2e_fail "the first press of Right after it was let go under the settings moved player 1 $first px, the press after it $after px"
e2e_end_by TERM 30

# ---------------------------------------------------------------------------------------
# Full screen through the boxes, under the faked clock.
e2e_fresh_run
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

# The practice match runs to its end; its box comes up over the full-screen game, and a
# click on the game leaves it there with the keys. Return would answer No here: Y does.
click_beside_box "Game Over!" y "$E2E_WAIT_MATCH"
e2e_figure "window manager: practice match played in $(e2e_ms "$practice_ns" "$E2E_ANSWERED_NS") ms"
click_beside_box "How to Play" Return 60 WindowManagerTest_BoxOverFullScreen.png
check_box "Survey Introduction" Return
game_drawing_after_box "\"Survey Introduction\""
e2e_screenshot Dravik WindowManagerTest_FullScreenAfterBoxes.png

# The first study match, full screen, to its end: its box too keeps the keys after a click.
click_beside_box "Survey Part 2" Return "$E2E_WAIT_MATCH" WindowManagerTest_SurveyPart2AfterClick.png
game_drawing_after_box "\"Survey Part 2\""

e2e_end_by TERM 60

# In a window, a practice match to its end, then "Game Over!" (Yes), "How to Play" and
# "Survey Introduction": where "How to Play" was and "Survey Introduction" is not, the game
# is drawn again, as it was under "Game Over!", instead of the remains of the box.
e2e_fresh_run
e2e_start_faked
e2e_answer "Dravik Survey" n 120
e2e_answer "How to Play" Return
game=$(e2e_wait_window Dravik 30) || exit 1
over=$(e2e_wait_window "Game Over!" "$E2E_WAIT_MATCH") || exit 1
sleep 1
read -r gx gy gw gh < <(client_of "$game")
read -r ox oy ow oh < <(frame_of "$over")
take_screen WindowManagerTest_WindowUnderGameOver.png
e2e_answer "Game Over!" y
howto=$(e2e_wait_window "How to Play" 60) || exit 1
sleep 1
read -r hx hy hw hh < <(frame_of "$howto")
take_screen WindowManagerTest_WindowUnderHowToPlay.png
e2e_answer "How to Play" Return
intro=$(e2e_wait_window "Survey Introduction" 60) || exit 1
# The game's window is drawn again once uncovered (or the time runs out and the picture tells).
game_drew_again() { [ -n "$(e2e_frames_after "$E2E_ANSWERED_NS" Dravik)" ]; }
e2e_until 10 game_drew_again || echo "no frame of the game after \"How to Play\""
sleep 1
read -r ix iy iw ih < <(frame_of "$intro")
take_screen WindowManagerTest_WindowUnderSurveyIntroduction.png
echo "game $gx $gy $gw $gh; Game Over! $ox $oy $ow $oh; How to Play $hx $hy $hw $hh; Survey Introduction $ix $iy $iw $ih"

# White where "How to Play" lay over the game, less where either other box lies.
read -r shot_w shot_h < <(identify -format '%w %h' "$E2E_OUT/WindowManagerTest_WindowUnderGameOver.png")
mask="$E2E_DIR/uncovered.png"
convert -size "${shot_w}x${shot_h}" xc:black -fill white -draw "$(rect "$hx" "$hy" "$hw" "$hh")" \
    -fill black -draw "$(rect 0 0 "$shot_w" "$gy")" -draw "$(rect 0 $((gy + gh)) "$shot_w" "$shot_h")" \
    -draw "$(rect 0 0 "$gx" "$shot_h")" -draw "$(rect $((gx + gw)) 0 "$shot_w" "$shot_h")" \
    -draw "$(rect "$ox" "$oy" "$ow" "$oh")" -draw "$(rect "$ix" "$iy" "$iw" "$ih")" "$mask" ||
    e2e_fail "cannot build the mask of the uncovered area"
uncovered=$(convert "$mask" -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$uncovered" -ge 500 ] || e2e_fail "the boxes leave only $uncovered pixels of \"How to Play\" to compare"
# Pixels that changed by more than a tenth, inside the mask.
changed=$(convert "$E2E_OUT/WindowManagerTest_WindowUnderGameOver.png" \
    "$E2E_OUT/WindowManagerTest_WindowUnderSurveyIntroduction.png" -compose difference -composite \
    -colorspace gray -threshold 10% "$mask" -compose multiply -composite -format '%[fx:int(mean*w*h+0.5)]' info:)
for shot in WindowUnderGameOver WindowUnderSurveyIntroduction; do
    convert "$E2E_OUT/WindowManagerTest_$shot.png" -crop "${hw}x${hh}+${hx}+${hy}" +repage \
        "$E2E_OUT/WindowManagerTest_${shot}_HowToPlayArea.png"
done
e2e_figure "window manager: $changed of $uncovered pixels uncovered by \"How to Play\" differ from the game under \"Game Over!\""
[ $((changed * 50)) -le "$uncovered" ] ||
    e2e_fail "where \"How to Play\" was, $changed of $uncovered pixels are not the game's (see WindowManagerTest_WindowUnderSurveyIntroduction.png)"
e2e_answer "Survey Introduction" Return

e2e_end_by TERM 60

# F4, Fullscreen, OK on a 640 x 480 screen: the new device asks the play-mode question over
# the window's background, white over the whole screen, not over where the window was.
e2e_stop_display
export E2E_SCREEN=640x480x24
e2e_start_display
e2e_start_window_manager
e2e_fresh_run
e2e_start
e2e_answer "Dravik Survey" n 120
e2e_answer "How to Play" Return
game=$(e2e_wait_window Dravik 30) || exit 1
timeout 20 xdotool windowactivate --sync "$game" || e2e_fail "cannot activate the game's window"
timeout 20 xdotool key F4 || e2e_fail "cannot type F4"
settings=$(e2e_wait_window "Direct3D Settings" 30) || exit 1
sleep 1
read -r sx sy _ _ < <(client_of "$settings")
# The "Fullscreen" choice lies below "Windowed" in the display mode group.
timeout 20 xdotool mousemove $((sx + 19)) $((sy + 144)) click 1 || e2e_fail "cannot click Fullscreen"
sleep 0.5
timeout 60 import -window "$settings" "$E2E_OUT/WindowManagerTest_SettingsFullscreen.png" ||
    e2e_fail "cannot take a screenshot of the settings"
e2e_answer "Direct3D Settings" Return
question=$(e2e_wait_window "Dravik Survey" 60) || exit 1
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
e2e_until 20 game_full_screen || e2e_fail "after F4, Fullscreen, OK the game is not full screen: $(describe_game)"
sleep 1
read -r qx qy qw qh < <(frame_of "$question")
take_screen WindowManagerTest_QuestionAfterFullscreen.png
# Pixels outside the question's box that are not white.
stray=$(convert "$E2E_OUT/WindowManagerTest_QuestionAfterFullscreen.png" -fill white -draw "$(rect "$qx" "$qy" "$qw" "$qh")" \
    -colorspace gray -threshold 98% -negate -format '%[fx:int(mean*w*h+0.5)]' info:)
e2e_figure "window manager: $stray pixels outside the question after F4, Fullscreen, OK are not the window's background"
[ "$stray" -eq 0 ] ||
    e2e_fail "outside the question's box $stray pixels are not the window's white (see WindowManagerTest_QuestionAfterFullscreen.png)"
e2e_answer "Dravik Survey" n 30
e2e_end_by TERM 30
echo "PASS"
