# Plays the game headless from a fresh data folder, from the launch scene, with one or more
# scripts run one after the other on the same data folder (a second run is the game started
# again), and checks the last run's output and the analytics lines against a checks file.
# Variables: CREASE, SCRIPTS (a list), CHECKS, DATA_DIR; PROVIDER, the ad network to play with
# (CREASE_ADS_PROVIDER; the settings' own when not given); LEVEL_CODE_FILE, a file whose text the
# first run is given as --level.
#
# The checks file has one check a line ("#" lines and blank lines skipped):
#   out TEXT      TEXT appears in the last run's stdout, after the previous "out" match
#   events TEXT   TEXT appears in events.jsonl, after the previous "events" match
#   no-out TEXT   TEXT appears nowhere in the last run's stdout
#   no-events TEXT  TEXT appears nowhere in events.jsonl
# TEXT is matched literally. Every run must exit with 0 and write no error lines.
file(REMOVE_RECURSE "${DATA_DIR}")
if(DEFINED PROVIDER)
  set(ENV{CREASE_ADS_PROVIDER} "${PROVIDER}")
endif()
set(level_args)
if(LEVEL_CODE_FILE)
  file(READ "${LEVEL_CODE_FILE}" level_code)
  string(STRIP "${level_code}" level_code)
  set(level_args --level "${level_code}")
endif()
foreach(script IN LISTS SCRIPTS)
  execute_process(COMMAND "${CREASE}" --headless --data-dir "${DATA_DIR}" --script "${script}" ${level_args}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(level_args)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${script}: exit code ${rc}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  # The app-open policy writes each failed load's reason as an error line; with no ads in the
  # build that is the one reason it can have.
  string(REPLACE "\nerror: no ads in this build\n" "\n" checked "${out}")
  if(checked MATCHES "(^|\n)error: ")
    message(FATAL_ERROR "${script}: the run wrote errors\nstdout:\n${out}")
  endif()
endforeach()
set(events "")
if(EXISTS "${DATA_DIR}/events.jsonl")
  file(READ "${DATA_DIR}/events.jsonl" events)
endif()

file(STRINGS "${CHECKS}" checks)
set(out_rest "${out}")
set(events_rest "${events}")
foreach(line IN LISTS checks)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^(out|events|no-out|no-events) (.*)$")
    message(FATAL_ERROR "${CHECKS}: not a check: ${line}")
  endif()
  set(kind "${CMAKE_MATCH_1}")
  set(text "${CMAKE_MATCH_2}")
  if(kind STREQUAL "no-out" OR kind STREQUAL "no-events")
    if(kind STREQUAL "no-out")
      string(FIND "${out}" "${text}" at)
    else()
      string(FIND "${events}" "${text}" at)
    endif()
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the ${kind} check finds what must not be there: ${text}\nstdout:\n${out}\nevents.jsonl:\n${events}")
    endif()
    continue()
  endif()
  string(FIND "${${kind}_rest}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from ${kind} (in this order): ${text}\nstdout:\n${out}\nevents.jsonl:\n${events}")
  endif()
  string(LENGTH "${text}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${${kind}_rest}" ${at} -1 ${kind}_rest)
endforeach()
