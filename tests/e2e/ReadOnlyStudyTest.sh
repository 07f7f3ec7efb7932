#!/usr/bin/env bash
# The whole study from a working folder the learner's table cannot be written to: the
# program says so, puts the table in its settings folder instead, says where, and ends
# the study as usual with the table there whole.
source "$(dirname "${BASH_SOURCE[0]}")/E2eSupport.sh"

[ -f "${E2E_FAKETIME_LIB:-}" ] || e2e_fail "no libfaketime at '${E2E_FAKETIME_LIB:-}'"
[ -f "${E2E_INITIAL_TABLE:-}" ] || e2e_fail "no shipped Q-table at '${E2E_INITIAL_TABLE:-}'"
export E2E_SCREEN=800x600x24
e2e_init read_only_study

e2e_measure_speed read_only_study

# No write permission stops other users; root writes anyway, but no user can put a file
# where a folder holds the table's name.
work="$E2E_DIR/work"
mkdir "$work/GUIQTable.txt"
chmod a-w "$work"
writable_again() { chmod u+w "$E2E_DIR/work" 2>/dev/null; e2e_cleanup; }
trap writable_again EXIT

e2e_start_faked
e2e_answer "Dravik Survey" y 120
e2e_answer "How to Play" Return
e2e_answer "Survey Introduction" Return
study_ns=$E2E_ANSWERED_NS
e2e_answer "Survey Part 2" Return "$E2E_WAIT_MATCH"
e2e_answer "End of Survey" Return "$E2E_WAIT_MATCH"
rc=0
e2e_wait_exit 120 || rc=$?
e2e_figure "read-only study: played in $(e2e_ms "$study_ns" "$(e2e_now_ns)") ms"
[ "$rc" -eq 0 ] || e2e_fail "the program exited with $rc after the survey"

settings_table="$XDG_CONFIG_HOME/Ostrevan/Dravik/GUIQTable.txt"
grep -qF "Dravik: the learner's table could not be written to $work/GUIQTable.txt: " "$E2E_DIR/stderr" ||
    e2e_fail "no word that GUIQTable.txt could not be written to the working folder"
grep -qxF "Dravik: the learner's table was written to $settings_table instead" "$E2E_DIR/stderr" ||
    e2e_fail "no word that GUIQTable.txt went to $settings_table"
grep "^Dravik: the learner's table" "$E2E_DIR/stderr"
[ -d "$work/GUIQTable.txt" ] && [ -z "$(ls -A "$work/GUIQTable.txt")" ] ||
    e2e_fail "the folder named GUIQTable.txt in the working folder was changed"
[ "$(ls -A "$work")" = "GUIQTable.txt" ] || e2e_fail "a file was left in the working folder: $(ls -A "$work")"
e2e_check_table "$settings_table"
e2e_check_settings
echo "PASS"
