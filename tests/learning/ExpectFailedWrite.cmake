# Runs a tool whose table cannot be written where it is told (a missing folder under
# RUN_DIR) and checks that it says so and exits with an error. COMMAND and EXPECT are
# lists separated by "|": the program with its arguments, and patterns that standard
# error must each match.
file(REMOVE_RECURSE "${RUN_DIR}")
file(MAKE_DIRECTORY "${RUN_DIR}")
string(REPLACE "|" ";" command "${COMMAND}")
string(REPLACE "|" ";" patterns "${EXPECT}")
execute_process(
  COMMAND ${command}
  WORKING_DIRECTORY "${RUN_DIR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "the tool exited with 0 although its table could not be written:\n${errors}")
endif()
foreach(pattern IN LISTS patterns)
  if(NOT errors MATCHES "${pattern}")
    message(FATAL_ERROR "standard error does not match '${pattern}':\n${errors}")
  endif()
endforeach()
file(GLOB left "${RUN_DIR}/missing")
if(left)
  message(FATAL_ERROR "the tool made the folder it was told to write into")
endif()
