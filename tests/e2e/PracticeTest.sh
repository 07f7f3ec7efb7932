#!/usr/bin/env bash
# The program as a player starts it: No for practice, the controls box, the match on the
# screen (saved as a PNG), then a close by SIGTERM that exits cleanly and saves the settings;
# then once more, ended by SIGHUP, as closing the terminal it was started from ends it.
source "$(dirname "${BASH_SOURCE[0]}")/E2eSupport.sh"

e2e_init practice
e2e_start

e2e_wait_window "Dravik Survey" 120 >/dev/null
e2e_figure "practice: start to first box: $(e2e_ms "$E2E_START_NS" "$(e2e_now_ns)") ms"
e2e_answer "Dravik Survey" n
e2e_answer "How to Play" Return

# The first frame, then enough more for the scene and the HUD to settle.
e2e_wait_frames "$E2E_ANSWERED_NS" Dravik 1 60
first=$(e2e_frames_after "$E2E_ANSWERED_NS" Dravik | awk 'NR == 1 { print $1 }')
e2e_figure "practice: last answer to first presented frame: $(e2e_ms "$E2E_ANSWERED_NS" "$first") ms (target 1000 ms)"
e2e_wait_frames "$E2E_ANSWERED_NS" Dravik 60 120

e2e_screenshot Dravik PracticeTest_MatchOnScreen.png

e2e_end_by TERM 60

e2e_check_settings
# The window kept the size laid out for a 1920 x 1080 desktop.
grep -qx 'dword Width 1727' "$E2E_SETTINGS" && grep -qx 'dword Height 971' "$E2E_SETTINGS" ||
    e2e_fail "the saved window size is not 1727 x 971: $(grep -E '^dword (Width|Height) ' "$E2E_SETTINGS" | tr '\n' ' ')"
[ ! -e "$E2E_OPENED" ] || e2e_fail "practice opened an address: $(cat "$E2E_OPENED")"

e2e_fresh_run
e2e_start
e2e_answer "Dravik Survey" n 120
e2e_answer "How to Play" Return
e2e_wait_frames "$E2E_ANSWERED_NS" Dravik 10 120
e2e_end_by HUP 60
e2e_check_settings
echo "PASS"
