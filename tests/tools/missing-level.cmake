# Every command that reads one level names a missing one the same way: one error line with the
# file it looked for and where, and exit code 1.
# Variables: TOOL, ASSETS.
set(missing NoSuchLevel)
foreach(entry "guide;LevelSources" "compile;LevelSources" "code;LevelSources" "taps;LevelSources"
              "check;Levels" "play;Levels")
  list(GET entry 0 command)
  list(GET entry 1 folder)
  execute_process(COMMAND "${TOOL}" ${command} ${missing} --assets "${ASSETS}" TIMEOUT 60
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(wanted "error: ${folder}/${missing}.json: cannot be read (looked under ${ASSETS})\n")
  if(NOT rc EQUAL 1 OR NOT err STREQUAL wanted OR NOT out STREQUAL "")
    message(FATAL_ERROR "crease-levels ${command} ${missing}: exit ${rc}\nstderr: ${err}\nwanted: ${wanted}stdout: ${out}")
  endif()
endforeach()
