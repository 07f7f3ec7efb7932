#!/usr/bin/env bash
# The program as a player starts it: No for practice, the controls box, the match on the
# screen (saved as a PNG), then a close by SIGTERM that exits cleanly and saves the settings.
source "$(dirname "${BASH_SOURCE[0]}")/E2eSupport.sh"

e2e_init practice
e2e_start

id=$(e2e_wait_window "Dravik Survey" 120) || exit 1
e2e_figure "practice: start to first box: $(e2e_ms "$E2E_START_NS" "$(e2e_now_ns)") ms"
e2e_answer "Dravik Survey" n
e2e_answer "How to Play" Return

# The first frame, then enough more for the scene and the HUD to settle.
e2e_wait_frames "$E2E_ANSWERED_NS" Dravik 1 60
first=$(e2e_frames_after "$E2E_ANSWERED_NS" Dravik | awk 'NR == 1 { print $1 }')
e2e_figure "practice: last answer to first presented frame: $(e2e_ms "$E2E_ANSWERED_NS" "$first") ms (target 1000 ms)"
e2e_wait_frames "$E2E_ANSWERED_NS" Dravik 60 120

game=$(e2e_wait_window Dravik 10) || exit 1
shot="$E2E_OUT/PracticeTest_MatchOnScreen.png"
rm -f "$shot"
import -window "$game" "$shot" || e2e_fail "cannot take a screenshot"
echo "screenshot: $shot"
# A window that never drew is one flat colour; the pitch, the spheres and the HUD are many.
colours=$(identify -format '%k' "$shot")
[ "$colours" -ge 200 ] || e2e_fail "the screenshot has only $colours colours: nothing was drawn"

kill -TERM "$E2E_PID"
rc=0
e2e_wait_exit 60 || rc=$?
[ "$rc" -eq 0 ] || e2e_fail "the program exited with $rc after SIGTERM"

e2e_check_settings
[ ! -e "$E2E_OPENED" ] || e2e_fail "practice opened an address: $(cat "$E2E_OPENED")"
echo "PASS"
