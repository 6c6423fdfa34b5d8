# Starts the game headless from a fresh data folder with no --scene (so from the launch scene),
# runs 3 simulated seconds, and checks that the gameplay scene has loaded and that the saved-data
# store and the analytics lines were written in the data folder.
# Variables: CREASE, SCRIPT, DATA_DIR.
file(REMOVE_RECURSE "${DATA_DIR}")
execute_process(COMMAND "${CREASE}" --headless --data-dir "${DATA_DIR}" --script "${SCRIPT}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out MATCHES "\"scene\":\"GameplayScene\"")
  message(FATAL_ERROR "the state after 3 s is not in GameplayScene\nstdout:\n${out}")
endif()
# The app-open policy writes each failed load's reason as an error line; with no ads in the
# build that is the one reason it can have.
string(REPLACE "\nerror: no ads in this build\n" "\n" checked "${out}")
if(checked MATCHES "(^|\n)(error|warning): ")
  message(FATAL_ERROR "the launch wrote errors or warnings\nstdout:\n${out}")
endif()
foreach(file prefs.db events.jsonl)
  if(NOT EXISTS "${DATA_DIR}/${file}")
    message(FATAL_ERROR "${DATA_DIR}/${file} was not written")
  endif()
endforeach()
file(READ "${DATA_DIR}/events.jsonl" events)
if(NOT events MATCHES "^{\"time\":")
  message(FATAL_ERROR "events.jsonl does not start with an analytics line:\n${events}")
endif()
