# Runs every command of crease-levels that reads one level on LEVEL, each under its own time limit,
# and fails when one does not end or ends with an error. `compile --check` and `check` run on
# every source already: the build compiles each level with them, and level_LevelN checks it.
# Variables: TOOL, LEVEL, ASSETS, OUT (a folder for what the commands write), PREVIEW (also
# draw its contact sheet).
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
set(limit 60)

function(run name)
  execute_process(COMMAND "${TOOL}" ${ARGN} TIMEOUT ${limit}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "crease-levels ${name} ${LEVEL}: ${rc} (a time limit of ${limit} s)\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(guide guide ${LEVEL} --assets "${ASSETS}" --out "${OUT}/guide.svg")
if(NOT out MATCHES "${LEVEL}: winning order ([0-9, ]+)\n")
  message(FATAL_ERROR "crease-levels guide ${LEVEL} names no winning order:\n${out}")
endif()
string(REPLACE " " "" order "${CMAKE_MATCH_1}")
run(play play ${LEVEL} --order ${order} --assets "${ASSETS}")
if(NOT out MATCHES "\nWining\n$")
  message(FATAL_ERROR "crease-levels play ${LEVEL} --order ${order} does not win:\n${out}")
endif()
run(code code ${LEVEL} --assets "${ASSETS}")
# The contact sheet searches nothing (it taps the order it is given) and costs about a second
# a level under the sanitizers: one level shows it ends.
if(PREVIEW)
  run(preview preview ${LEVEL} --assets "${ASSETS}" --out "${OUT}/preview.png")
endif()
run(taps taps ${LEVEL} --assets "${ASSETS}")
if(NOT out MATCHES "^win ")
  message(FATAL_ERROR "crease-levels taps ${LEVEL} gives no winning taps:\n${out}")
endif()
