# Plays one headless match of FSM3 against Qn (side 2, as in the study) through the
# match runner, then checks that it ran to its end and that the learning agent left a
# table file that differs from the one it started from.
file(REMOVE_RECURSE "${RUN_DIR}")
file(MAKE_DIRECTORY "${RUN_DIR}")
execute_process(
  COMMAND "${SIMULATE}" --side1 FSM3 --side2 Qn --seed 11 --csv
  WORKING_DIRECTORY "${RUN_DIR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "simulate failed (${result}):\n${output}\n${errors}")
endif()
if(NOT output MATCHES "(^|\n)1,11,FSM3,Qn,[0-9]+,[0-9]+,[0-9]+,[0-9]+,30001,[0-9]+\n")
  message(FATAL_ERROR "the match did not run to its end:\n${output}")
endif()
if(NOT EXISTS "${RUN_DIR}/GUIQTable.txt")
  message(FATAL_ERROR "no GUIQTable.txt was written")
endif()
file(READ "${RUN_DIR}/GUIQTable.txt" written)
file(READ "${INITIAL_TABLE}" initial)
if(written STREQUAL initial)
  message(FATAL_ERROR "the written table equals the initial table: nothing was learnt")
endif()
if(written MATCHES "nan|inf")
  message(FATAL_ERROR "the written table holds a value that is not a number")
endif()
string(REGEX MATCHALL "\n" lines "${written}")
list(LENGTH lines line_count)
if(line_count LESS 79)
  message(FATAL_ERROR "the written table has ${line_count} lines, fewer than the initial 79")
endif()
