# The browser build (emcmake cmake): the game's libraries compiled to WebAssembly and the page
# that plays them (crease_web_page, called from src/platform/CMakeLists.txt). docs/web.md has
# how it is built and served.
#
# The toolchain searches only emscripten's own sysroot, and all of /usr/include must never reach
# it (the system's C library headers would shadow emscripten's), so the header-only libraries
# are linked into a folder of their own. SQLite is not there: the store is the browser's local
# storage (src/platform/web/), and the SQLite store is left out of the engine.

# Run as a script (cmake -P) it writes the page: web/shell.html with the game's script in place
# of "{{{ SCRIPT }}}". Emscripten 3.1.6 cannot write an optimised page itself (its HTML
# minifier step fails), so the build links index.js and writes index.html this way.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${SHELL} page)
  string(REPLACE "{{{ SCRIPT }}}" "<script async src=\"index.js\"></script>" page "${page}")
  file(WRITE ${PAGE} "${page}")
  return()
endif()

option(CREASE_WEB_TEST "Browser test build: the page carries the debug hook the browser tests drive" OFF)
# The compile optimises for speed and the link (binaryen's passes over the whole module, the
# script's minifier) for size: 14 % less wasm and an earlier first frame, for a fifth more time
# in a frame's callback, where -Oz throughout costs half again (docs/performance.md).
set(CREASE_WEB_OPT "-O2" CACHE STRING "Optimisation of the browser build's compile: -O2, -O3, -Os or -Oz")
set(CREASE_WEB_LINK_OPT "-Oz" CACHE STRING "Optimisation of the browser build's link: -O2, -O3, -Os or -Oz")
# Layers whose code runs when something loads or is tapped, not in every frame, are compiled for
# size instead (docs/performance.md has what that saved and cost).
set(CREASE_WEB_SIZE_LAYERS "infra;services;progress;level;authoring;editor;slicing" CACHE STRING "Layers the browser build compiles with CREASE_WEB_SIZE_OPT")
set(CREASE_WEB_SIZE_OPT "-Oz" CACHE STRING "Optimisation of the browser build's CREASE_WEB_SIZE_LAYERS")
set(CMAKE_C_FLAGS_RELEASE "${CREASE_WEB_OPT} -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "${CREASE_WEB_OPT} -DNDEBUG" CACHE STRING "" FORCE)

set(crease_web_include ${PROJECT_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${crease_web_include})
foreach(header_dir glm nlohmann)
  if(NOT IS_DIRECTORY /usr/include/${header_dir})
    message(FATAL_ERROR "/usr/include/${header_dir} is missing: install the game's packages (tools/install-deps.sh)")
  endif()
  if(NOT EXISTS ${crease_web_include}/${header_dir})
    file(CREATE_LINK /usr/include/${header_dir} ${crease_web_include}/${header_dir} SYMBOLIC)
  endif()
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${crease_web_include})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${crease_web_include})

set(CREASE_EXCLUDED_SOURCES "/Sqlite[^/]*\\.cpp$")

# Emscripten's C++ library writes and reads numbers only as integers; the game's floats go
# through the same functions everywhere (src/platform/web/FloatCharconv.h).
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/src/platform/web/compat/WebPrelude.h")

# Its coroutine types are the Coroutines TS's; src/platform/web/compat/coroutine names them as
# C++20 does, and the compiler's notice that the TS's names are going away is not an error here.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/src/platform/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Saved data and level files are read with exceptions caught at their edges, so catching stays on:
# with WebAssembly's own exception handling, which every browser with WebGL and WebAssembly of
# this decade has, and which takes 21 KB (gzip) off the wasm and 2 KB off the script against
# emscripten's exceptions in JavaScript (docs/performance.md).
set(CREASE_WEB_EXCEPTIONS "-fwasm-exceptions" CACHE STRING "How the browser build catches C++ exceptions: -fwasm-exceptions or -fexceptions (in JavaScript)")
add_compile_options(${CREASE_WEB_EXCEPTIONS})
add_link_options(${CREASE_WEB_EXCEPTIONS})

# The page: index.html from web/shell.html, index.js, index.wasm, and the assets packed into
# index.data.
function(crease_web_page)
  set(platform ${PROJECT_SOURCE_DIR}/src/platform)
  # The platform's shared sources (renderer, audio, frame loop), without the desktop's own.
  file(GLOB sources CONFIGURE_DEPENDS ${platform}/*.cpp ${platform}/web/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(main|DesktopApp|Window|Screenshot|FileDataSink|RulesDemo)\\.cpp$")
  if(CREASE_WEB_TEST)
    set(crease_web_defines CREASE_WEB_TEST)
  else()
    # The shipped page has no hook and no state line: those sources are the test build's.
    list(FILTER sources EXCLUDE REGEX "/(HeadlessRunner|web/Debug[^/]*)\\.cpp$")
    set(crease_web_defines)
  endif()

  foreach(layer ${CREASE_WEB_SIZE_LAYERS})
    target_compile_options(crease_${layer} PRIVATE $<$<CONFIG:Release>:${CREASE_WEB_SIZE_OPT}>)
  endforeach()
  # Pictures are drawn a band per frame while the game waits for them, so their rasteriser can
  # be small rather than quick.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/engine/SvgPicture.cpp TARGET_DIRECTORY crease_engine
    PROPERTIES COMPILE_OPTIONS $<$<CONFIG:Release>:${CREASE_WEB_SIZE_OPT}>)

  add_executable(crease_web ${sources})
  target_link_libraries(crease_web PRIVATE crease_editor crease_stb)
  target_compile_definitions(crease_web PRIVATE ${crease_web_defines} CREASE_DEFAULT_ASSETS="/assets")
  set_target_properties(crease_web PROPERTIES OUTPUT_NAME index SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

  # The assets go through a staging folder that holds only what the game reads at run time
  # (tools/web/pack-assets.py: no SVG sources, no level sources, JSON without its white space).
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(assets ${PROJECT_SOURCE_DIR}/assets)
  set(staged ${PROJECT_BINARY_DIR}/packed-assets)
  set(staged_stamp ${PROJECT_BINARY_DIR}/packed-assets.stamp)
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${assets}/*)
  add_custom_command(OUTPUT ${staged_stamp}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/web/pack-assets.py ${assets} ${staged}
    COMMAND ${CMAKE_COMMAND} -E touch ${staged_stamp}
    DEPENDS ${asset_files} ${PROJECT_SOURCE_DIR}/tools/web/pack-assets.py
    COMMENT "Staging the assets the page packs")
  add_custom_target(crease_web_assets DEPENDS ${staged_stamp})
  add_dependencies(crease_web crease_web_assets)

  set(shell ${PROJECT_SOURCE_DIR}/web/shell.html)
  target_link_options(crease_web PRIVATE
    $<$<CONFIG:Release>:${CREASE_WEB_LINK_OPT}>
    "SHELL:--preload-file ${staged}@/assets"
    -lopenal
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    -sMIN_WEBGL_VERSION=1
    -sMAX_WEBGL_VERSION=1
    -sEXIT_RUNTIME=0
    # The smaller allocator (3 KB less gzip), and no GL emulation of extension names the
    # renderer never asks for.
    -sMALLOC=emmalloc
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -sGL_EXTENSIONS_IN_PREFIXED_FORMAT=0
    -sGL_EMULATE_GLES_VERSION_STRING_FORMAT=0
    # The page's glue (EM_JS in src/platform/web/) hands texts over in memory from malloc.
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  )
  # A change of the page's shell or of an asset links the page again.
  set_property(TARGET crease_web APPEND PROPERTY LINK_DEPENDS ${shell} ${staged_stamp})
  add_custom_command(TARGET crease_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSHELL=${shell} -DPAGE=${PROJECT_BINARY_DIR}/index.html -P ${PROJECT_SOURCE_DIR}/cmake/Web.cmake
    COMMENT "Writing the page index.html")
endfunction()
