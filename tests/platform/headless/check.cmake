# Runs the game headless with a script and compares what it prints with the expected text.
# Variables: CREASE, SCENE, SCRIPT (file, or empty for none), SECONDS (or empty), EXPECTED (file),
# EXPECTED_RC, DATA_DIR.
file(REMOVE_RECURSE "${DATA_DIR}")
set(args --headless --data-dir "${DATA_DIR}" --scene "${SCENE}")
if(SCRIPT)
  list(APPEND args --script "${SCRIPT}")
endif()
if(NOT "${SECONDS}" STREQUAL "")
  list(APPEND args --seconds "${SECONDS}")
endif()
execute_process(COMMAND "${CREASE}" ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ "${EXPECTED}" expected)
# The script's file name appears in error lines; compare without the folder.
if(SCRIPT)
  get_filename_component(script_dir "${SCRIPT}" DIRECTORY)
  string(REPLACE "${script_dir}/" "" out "${out}")
endif()
if(NOT rc EQUAL EXPECTED_RC)
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECTED_RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the output differs from ${EXPECTED}\n--- got:\n${out}\n--- expected:\n${expected}")
endif()
