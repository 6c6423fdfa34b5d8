# Runs the game headless with a script and compares what it prints with the expected text.
# Variables: CREASE, SCENE, SCRIPT, EXPECTED (file), EXPECTED_RC, DATA_DIR.
file(REMOVE_RECURSE "${DATA_DIR}")
execute_process(
  COMMAND "${CREASE}" --headless --data-dir "${DATA_DIR}" --scene "${SCENE}" --script "${SCRIPT}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ "${EXPECTED}" expected)
# The script's file name appears in error lines; compare without the folder.
get_filename_component(script_dir "${SCRIPT}" DIRECTORY)
string(REPLACE "${script_dir}/" "" out "${out}")
if(NOT rc EQUAL EXPECTED_RC)
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECTED_RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the output differs from ${EXPECTED}\n--- got:\n${out}\n--- expected:\n${expected}")
endif()
