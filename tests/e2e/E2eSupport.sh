# Shared steps of the end-to-end tests, sourced by each: a display of the test's own (and
# a window manager on it when asked), temporary home, config and working folders, a
# stand-in browser opener that records what it is given, the program's start (on the real
# clock or a faked one sped up as far as the frame time allows), waits on its windows,
# checks of what it leaves behind, and the clean-up.
# Expects E2E_PROGRAM (the game), E2E_FRAME_LOG_LIB (the frame logger to preload),
# E2E_OPENER (the stand-in opener) and E2E_OUT (the build folder that keeps each test's
# files) in the environment.

set -uo pipefail

E2E_DISPLAY_PID=""
E2E_WM_PID=""
E2E_PID=""

e2e_fail()
{
    echo "FAIL: $*" >&2
    if [ -n "${E2E_DIR:-}" ]; then
        for f in "$E2E_DIR/stdout" "$E2E_DIR/stderr"; do
            if [ -s "$f" ]; then
                echo "--- $f" >&2
                tail -n 40 "$f" >&2
            fi
        done
    fi
    exit 1
}

e2e_now_ns() { date +%s%N; }

# e2e_figure TEXT: a measurement, printed and kept beside the test's folder for the
# summary of scripts/test.
e2e_figure()
{
    echo "$*"
    [ -n "${E2E_FIGURES:-}" ] && echo "$*" >>"$E2E_FIGURES"
    return 0
}

e2e_cleanup()
{
    if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        kill -TERM "$E2E_PID" 2>/dev/null
        for _ in $(seq 1 50); do
            kill -0 "$E2E_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$E2E_PID" 2>/dev/null
        wait "$E2E_PID" 2>/dev/null
    fi
    if [ -n "$E2E_WM_PID" ]; then
        kill -TERM "$E2E_WM_PID" 2>/dev/null
        wait "$E2E_WM_PID" 2>/dev/null
    fi
    if [ -n "$E2E_DISPLAY_PID" ]; then
        kill -TERM "$E2E_DISPLAY_PID" 2>/dev/null
        wait "$E2E_DISPLAY_PID" 2>/dev/null
    fi
}

# e2e_init NAME [nodisplay]: fresh folders under E2E_OUT/NAME, the stand-in opener first
# on PATH, the survey host in the settings file, and a display unless told otherwise.
e2e_init()
{
    local name=$1 display=${2:-display}
    for tool in Xvfb xdotool xdpyinfo xwininfo xprop import identify; do
        command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup-deps installs it)"
    done
    [ -x "${E2E_PROGRAM:-}" ] || e2e_fail "no program at '${E2E_PROGRAM:-}'"
    [ -f "${E2E_FRAME_LOG_LIB:-}" ] || e2e_fail "no frame logger at '${E2E_FRAME_LOG_LIB:-}'"
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM

    E2E_DIR="$E2E_OUT/$name"
    E2E_FIGURES="$E2E_OUT/$name.figures"
    # A folder a test made read-only is removed too.
    [ ! -d "$E2E_DIR" ] || chmod -R u+w "$E2E_DIR" 2>/dev/null
    rm -rf "$E2E_DIR" "$E2E_FIGURES"
    mkdir -p "$E2E_DIR/bin"
    export HOME="$E2E_DIR/home"
    export XDG_CONFIG_HOME="$E2E_DIR/config"
    E2E_SETTINGS="$XDG_CONFIG_HOME/Ostrevan/Dravik/settings"
    E2E_OPENED="$E2E_DIR/opened"
    E2E_FRAMES="$E2E_DIR/frames"

    # Each call records how many arguments it had and the first one in E2E_OPENED.
    [ -x "${E2E_OPENER:-}" ] || e2e_fail "no stand-in opener at '${E2E_OPENER:-}'"
    cp "$E2E_OPENER" "$E2E_DIR/bin/xdg-open" || e2e_fail "cannot put the stand-in opener in place"
    export E2E_OPENED
    export PATH="$E2E_DIR/bin:$PATH"

    e2e_fresh_run
    [ "$display" = nodisplay ] || e2e_start_display
}

# Empty home, config and working folders with only the survey host set, as on a machine
# that never ran the game.
e2e_fresh_run()
{
    [ ! -d "$E2E_DIR/work" ] || chmod -R u+w "$E2E_DIR/work" 2>/dev/null
    rm -rf "$HOME" "$XDG_CONFIG_HOME" "$E2E_DIR/work" "$E2E_OPENED" "$E2E_FRAMES"
    mkdir -p "$HOME" "$(dirname "$E2E_SETTINGS")" "$E2E_DIR/work"
    printf 'Dravik settings 1\nstring SurveyHost "survey.test"\nend\n' >"$E2E_SETTINGS"
}

# A display of our own: Xvfb takes the first number no other server holds and writes it
# to our pipe once it accepts clients, so two tests started together never share one.
# E2E_SCREEN sets its size.
e2e_start_display()
{
    local screen=${E2E_SCREEN:-1920x1080x24} number="$E2E_DIR/display"
    rm -f "$number"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$number" >"$E2E_DIR/xvfb.log" 2>&1 &
    E2E_DISPLAY_PID=$!
    local waited
    for waited in $(seq 1 100); do
        # The number is written whole, with its newline, when the server is ready.
        if [ -s "$number" ] && [ -z "$(tail -c 1 "$number")" ]; then
            export DISPLAY=":$(cat "$number")"
            xdpyinfo >/dev/null 2>&1 || e2e_fail "the display $DISPLAY does not answer"
            return 0
        fi
        kill -0 "$E2E_DISPLAY_PID" 2>/dev/null || break
        sleep 0.1
    done
    e2e_fail "Xvfb did not start a display: $(tail -n 5 "$E2E_DIR/xvfb.log")"
}

# Ends the window manager and the display (the program must have ended first), so that
# e2e_start_display can start another, of another size.
e2e_stop_display()
{
    if [ -n "$E2E_WM_PID" ]; then
        kill -TERM "$E2E_WM_PID" 2>/dev/null
        wait "$E2E_WM_PID" 2>/dev/null
        E2E_WM_PID=""
    fi
    if [ -n "$E2E_DISPLAY_PID" ]; then
        kill -TERM "$E2E_DISPLAY_PID" 2>/dev/null
        wait "$E2E_DISPLAY_PID" 2>/dev/null
        E2E_DISPLAY_PID=""
    fi
}

# Openbox on our display, once it manages the screen: it then names itself on the root
# window through _NET_SUPPORTING_WM_CHECK.
e2e_start_window_manager()
{
    command -v openbox >/dev/null || e2e_fail "openbox is not installed (scripts/setup-deps installs it)"
    openbox --sm-disable >"$E2E_DIR/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    local waited
    for waited in $(seq 1 100); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            return 0
        fi
        kill -0 "$E2E_WM_PID" 2>/dev/null || break
        sleep 0.1
    done
    e2e_fail "openbox did not take the display: $(tail -n 5 "$E2E_DIR/openbox.log")"
}

# e2e_preload [LIB...]: the libraries to preload into the program: a sanitizer's run-time
# first when the build has one (E2E_PRELOAD_FIRST), the frame logger, then LIB...
e2e_preload()
{
    local list="${E2E_PRELOAD_FIRST:+$E2E_PRELOAD_FIRST:}$E2E_FRAME_LOG_LIB" lib
    for lib in "$@"; do
        list="$list:$lib"
    done
    echo "$list"
}

# e2e_start [ENV=VALUE...]: the program in the working folder, no standard input, each
# presented frame logged; extra variables (a faked clock) go to the program alone.
e2e_start()
{
    E2E_START_NS=$(e2e_now_ns)
    (
        cd "$E2E_DIR/work" || exit 1
        exec env LIBGL_ALWAYS_SOFTWARE=1 DRAVIK_FRAME_LOG="$E2E_FRAMES" \
            LD_PRELOAD="$(e2e_preload)${LD_PRELOAD:+:$LD_PRELOAD}" "$@" \
            "$E2E_PROGRAM" </dev/null >"$E2E_DIR/stdout" 2>"$E2E_DIR/stderr"
    ) &
    E2E_PID=$!
}

e2e_running() { kill -0 "$E2E_PID" 2>/dev/null; }

# e2e_wait_window TITLE SECONDS: prints the id of the shown window with exactly that
# title once it is there; fails when the program ends or the time runs out first.
e2e_wait_window()
{
    local title=$1 seconds=$2
    local deadline=$(($(date +%s) + seconds))
    local id
    while :; do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        e2e_running || e2e_fail "the program ended while waiting for \"$title\""
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "no \"$title\" window within ${seconds} s"
        sleep 0.05
    done
}

# e2e_wait_gone ID SECONDS
e2e_wait_gone()
{
    local id=$1 seconds=$2
    local deadline=$(($(date +%s) + seconds))
    while xdotool getwindowname "$id" >/dev/null 2>&1 &&
        xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'; do
        e2e_running || return 0
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
    return 0
}

# e2e_answer TITLE KEY [SECONDS]: waits for the box, focuses it (there is no window
# manager to do it), types the key and waits for the box to close. Sets E2E_ANSWERED_NS.
e2e_answer()
{
    local title=$1 key=$2 seconds=${3:-60}
    local id
    id=$(e2e_wait_window "$title" "$seconds") || exit 1
    timeout 20 xdotool windowfocus --sync "$id" || e2e_fail "cannot focus \"$title\""
    E2E_ANSWERED_NS=$(e2e_now_ns)
    timeout 20 xdotool key "$key" || e2e_fail "cannot type $key into \"$title\""
    e2e_wait_gone "$id" 30 || e2e_fail "\"$title\" stayed open after $key"
}

# e2e_frames_after NS TITLE: the frames of that window presented after NS (wall clock),
# one a line: the wall-clock time, then the monotonic time the program saw (faked or not).
e2e_frames_after()
{
    local after=$1 title=$2
    [ -f "$E2E_FRAMES" ] || return 0
    awk -v after="$after" -v title="$title" \
        '{ r = $1; p = $2; $1 = ""; $2 = ""; sub(/^  /, ""); if ($0 == title && r > after) print r, p }' "$E2E_FRAMES"
}

# e2e_wait_frames NS TITLE COUNT SECONDS: waits until COUNT frames were presented after NS.
e2e_wait_frames()
{
    local after=$1 title=$2 count=$3 seconds=$4
    local deadline=$(($(date +%s) + seconds))
    while [ "$(e2e_frames_after "$after" "$title" | wc -l)" -lt "$count" ]; do
        e2e_running || e2e_fail "the program ended before drawing $count frames"
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "fewer than $count frames of \"$title\" within ${seconds} s"
        sleep 0.05
    done
}

# e2e_wait_exit SECONDS: the program's exit code, once it has ended by itself.
e2e_wait_exit()
{
    local seconds=$1
    local deadline=$(($(date +%s) + seconds))
    while e2e_running; do
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "the program was still running after ${seconds} s"
        sleep 0.05
    done
    local rc=0
    wait "$E2E_PID" || rc=$?
    E2E_PID=""
    return "$rc"
}

# e2e_end_by SIGNAL SECONDS [WHEN]: sends the program SIGNAL (TERM, HUP, ...) and fails
# unless it ends cleanly (exit 0) within SECONDS; WHEN says what came before, for the message.
e2e_end_by()
{
    local signal=$1 seconds=$2 when=${3:-}
    kill "-$signal" "$E2E_PID"
    local rc=0
    e2e_wait_exit "$seconds" || rc=$?
    [ "$rc" -eq 0 ] || e2e_fail "${when:+$when }the program exited with $rc after SIG$signal"
}

# e2e_screenshot TITLE FILE: the window as the display shows it, as a PNG under E2E_OUT;
# one that never drew is a single flat colour, a match on the screen is many.
e2e_screenshot()
{
    local title=$1 shot="$E2E_OUT/$2"
    local id
    id=$(e2e_wait_window "$title" 30) || exit 1
    rm -f "$shot"
    timeout 60 import -window "$id" "$shot" || e2e_fail "cannot take a screenshot of \"$title\""
    echo "screenshot: $shot"
    local colours
    colours=$(identify -format '%k' "$shot")
    [ "$colours" -ge 200 ] || e2e_fail "$shot has only $colours colours: nothing was drawn"
}

# e2e_measure_speed NAME [PREPARE]: the frame time on the real clock from a short practice
# run (after the command PREPARE, when given, has set the window up as the test will play),
# and from it the speed-up of the faked clock: E2E_SPEED, E2E_MATCH_SECONDS (a match's real
# length) and E2E_WAIT_MATCH (how long to wait for a match's end). Leaves a fresh run.
e2e_measure_speed()
{
    local name=$1 prepare=${2:-}
    e2e_start
    e2e_answer "Dravik Survey" n 120
    e2e_answer "How to Play" Return
    if [ -n "$prepare" ]; then
        "$prepare"
        E2E_ANSWERED_NS=$(e2e_now_ns)
    fi
    e2e_wait_frames "$E2E_ANSWERED_NS" Dravik 150 300
    kill -TERM "$E2E_PID"
    e2e_wait_exit 60 || e2e_fail "the practice run did not close cleanly"
    # The 95th percentile of the intervals after the first 30 frames, in microseconds.
    local frame_us
    frame_us=$(e2e_frames_after "$E2E_ANSWERED_NS" Dravik |
        awk 'NR > 30 { printf "%d\n", ($1 - last) / 1000 } { last = $1 }' | sort -n |
        awk '{ d[NR] = $1 } END { i = int(NR * 0.95); if (i < 1) i = 1; print d[i] + 0 }')
    [ "${frame_us:-0}" -gt 0 ] || e2e_fail "no frame time measured"
    # Every frame of fake time must stay under the 0.1 s after which the match drops it: half
    # of that for the slow frames, and never slower than real time.
    E2E_SPEED=$(awk -v us="$frame_us" 'BEGIN { s = 50000 / us; if (s > 20) s = 20; if (s < 1) s = 1; printf "%.1f\n", s }')
    E2E_MATCH_SECONDS=$(awk -v s="$E2E_SPEED" 'BEGIN { printf "%d\n", 300 / s }')
    e2e_figure "$name: frame time (95th percentile): $((frame_us / 1000)).$(printf '%03d' $((frame_us % 1000))) ms; clock speed-up x${E2E_SPEED}; about ${E2E_MATCH_SECONDS} s a match"
    E2E_WAIT_MATCH=$((E2E_MATCH_SECONDS * 3 + 120))
    e2e_fresh_run
}

# e2e_start_faked: the program under the faked clock at E2E_SPEED.
e2e_start_faked()
{
    [ -f "${E2E_FAKETIME_LIB:-}" ] || e2e_fail "no libfaketime at '${E2E_FAKETIME_LIB:-}'"
    e2e_start LD_PRELOAD="$(e2e_preload "$E2E_FAKETIME_LIB")" FAKETIME="+0 x${E2E_SPEED}"
}

# e2e_ms NS_FROM NS_TO
e2e_ms() { echo $((($2 - $1) / 1000000)); }

# e2e_check_table FILE: the learner's table, whole: a row for every state the shipped
# table (E2E_INITIAL_TABLE) knows and any it met, each "state: values (flags) visits", the
# last one ended too.
e2e_check_table()
{
    local table=$1
    [ -f "${E2E_INITIAL_TABLE:-}" ] || e2e_fail "no shipped Q-table at '${E2E_INITIAL_TABLE:-}'"
    [ -s "$table" ] || e2e_fail "the learner's table GUIQTable.txt was not written to $table"
    local row='^[0-9]+( [0-9]+)*: -?[0-9]+\.[0-9]+( -?[0-9]+\.[0-9]+)* \(([0-9]+ )+\) [0-9]+$'
    local bad
    bad=$(grep -cvE "$row" "$table")
    [ "$bad" -eq 0 ] || e2e_fail "GUIQTable.txt has $bad rows that are not table rows"
    [ "$(tail -c 1 "$table" | od -An -c | tr -d ' ')" = '\n' ] || e2e_fail "GUIQTable.txt ends in the middle of a row"
    [ "$(wc -l <"$table")" -ge "$(wc -l <"$E2E_INITIAL_TABLE")" ] || e2e_fail "GUIQTable.txt lost rows of the shipped table"
}

# The saved settings hold all eight values the game keeps, and the survey host it read.
e2e_check_settings()
{
    [ -s "$E2E_SETTINGS" ] || e2e_fail "no settings file at $E2E_SETTINGS"
    local name
    for name in Width Height StartFullscreen Fullscreen_PresentInterval Fullscreen_DisplayMode.Width \
        Fullscreen_DisplayMode.Height ServerPort; do
        grep -qE "^dword ${name//./\\.} [0-9]+\$" "$E2E_SETTINGS" || e2e_fail "the settings file lacks $name"
    done
    grep -qE '^string ServerIP ".*"$' "$E2E_SETTINGS" || e2e_fail "the settings file lacks ServerIP"
    grep -qx 'string SurveyHost "survey.test"' "$E2E_SETTINGS" || e2e_fail "the settings file lost SurveyHost"
}
