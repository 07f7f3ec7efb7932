#!/usr/bin/env bash
# The whole two-match study as a participant plays it, under a faked clock sped up as far
# as the measured frame time allows: the survey address handed to the opener, the program
# closing by itself, and the learner's table left in the working folder; a link another
# program left at the name the table once went through keeps what it points at.
source "$(dirname "${BASH_SOURCE[0]}")/E2eSupport.sh"

[ -f "${E2E_FAKETIME_LIB:-}" ] || e2e_fail "no libfaketime at '${E2E_FAKETIME_LIB:-}'"
[ -f "${E2E_INITIAL_TABLE:-}" ] || e2e_fail "no shipped Q-table at '${E2E_INITIAL_TABLE:-}'"
# A smaller screen gives a smaller window, whose frames the software rasterizer draws faster.
export E2E_SCREEN=800x600x24
e2e_init study

e2e_measure_speed study
shared="$E2E_DIR/shared-notes.txt"
printf 'not the game'"'"'s\n' >"$shared"
ln -s "$shared" "$E2E_DIR/work/GUIQTable.txt.tmp"
e2e_start_faked
e2e_answer "Dravik Survey" y 120
e2e_answer "How to Play" Return
e2e_answer "Survey Introduction" Return
study_ns=$E2E_ANSWERED_NS
e2e_wait_frames "$study_ns" Dravik 60 120
e2e_screenshot Dravik StudyTest_FirstMatch.png
e2e_answer "Survey Part 2" Return "$E2E_WAIT_MATCH"
e2e_answer "End of Survey" Return "$E2E_WAIT_MATCH"
rc=0
e2e_wait_exit 120 || rc=$?
e2e_figure "study: played in $(e2e_ms "$study_ns" "$(e2e_now_ns)") ms"
[ "$rc" -eq 0 ] || e2e_fail "the program exited with $rc after the survey"

# Frames of fake time over the limit only slow the match; worth knowing when tuning.
e2e_frames_after 0 Dravik | awk '
    { if (n++) { if ($2 - last > 100000000) over++; if ($1 - lastReal > longest) longest = $1 - lastReal }
      lastReal = $1; last = $2 }
    END { printf "study: frames over 0.1 s of fake time: %d of %d; longest real gap %d ms\n", over, n, longest / 1000000 }' |
    while read -r line; do e2e_figure "$line"; done

[ -s "$E2E_OPENED" ] || e2e_fail "the survey address was never handed to the opener"
[ "$(wc -l <"$E2E_OPENED")" -eq 1 ] || e2e_fail "the opener was called more than once: $(cat "$E2E_OPENED")"
read -r count address <"$E2E_OPENED"
echo "opened: $address"
[ "$count" -eq 1 ] || e2e_fail "the opener got $count arguments, not the address alone"
pattern='^http://survey\.test/survey\.php\?y1=-?[0-9]+&y2=-?[0-9]+&b1=-?[0-9]+&b2=-?[0-9]+&fo=[01]$'
[[ "$address" =~ $pattern ]] || e2e_fail "the address '$address' is not the survey's"
grep -qxF "Survey: $address" "$E2E_DIR/stdout" || e2e_fail "the address was not printed on standard output"

e2e_check_table "$E2E_DIR/work/GUIQTable.txt"
[ ! -L "$E2E_DIR/work/GUIQTable.txt" ] || e2e_fail "GUIQTable.txt is a link"
[ -L "$E2E_DIR/work/GUIQTable.txt.tmp" ] || e2e_fail "the link at GUIQTable.txt.tmp is gone"
[ "$(cat "$shared")" = "not the game's" ] || e2e_fail "the file the link points at was written: $(head -c 200 "$shared")"
e2e_check_settings
echo "PASS"
