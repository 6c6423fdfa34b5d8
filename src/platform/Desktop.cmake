# The desktop side of the executable: window, GL ES 2, OpenAL, and the assets made at build
# time (the typeface copied from the system, the icons rasterised from our SVGs, the sounds). Both land in
# the assets folder, where the resources find them; they are not kept in git.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CREASE_DESKTOP REQUIRED IMPORTED_TARGET glfw3 glesv2 openal)
target_link_libraries(crease PRIVATE PkgConfig::CREASE_DESKTOP crease_stb)

set(crease_font_source /usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf)
set(crease_font ${PROJECT_SOURCE_DIR}/assets/Fonts/Quicksand-Medium.ttf)
if(NOT EXISTS ${crease_font_source})
  message(FATAL_ERROR "${crease_font_source} is missing: install Debian's fonts-quicksand (tools/install-deps.sh)")
endif()
# The typeface keeps the characters the game's text can show (the font atlas bakes U+0020 to
# U+00FF, src/platform/FontAtlas.h) and none of the layout tables or hints the atlas never reads:
# a quarter of the file, for the same letters.
find_program(CREASE_PYFTSUBSET pyftsubset)
if(NOT CREASE_PYFTSUBSET)
  message(FATAL_ERROR "pyftsubset is missing: install Debian's fonttools (tools/install-deps.sh)")
endif()
add_custom_command(OUTPUT ${crease_font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/assets/Fonts
  COMMAND ${CREASE_PYFTSUBSET} ${crease_font_source} --unicodes=U+0020-00FF --no-hinting --layout-features=
    --drop-tables+=GPOS,GSUB,GDEF,kern --output-file=${crease_font}
  DEPENDS ${crease_font_source}
  COMMENT "Cutting the Quicksand typeface to the game's characters into assets/Fonts")

find_program(CREASE_RSVG_CONVERT rsvg-convert)
if(NOT CREASE_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is missing: install Debian's librsvg2-bin (tools/install-deps.sh)")
endif()
find_program(CREASE_PNGQUANT pngquant)
if(NOT CREASE_PNGQUANT)
  message(FATAL_ERROR "pngquant is missing: install Debian's pngquant (tools/install-deps.sh)")
endif()
# An SVG rasterised at `zoom` and stored in a palette of 256 colours: flat drawings lose nothing
# to it and take half the bytes.
function(crease_palette_png svg png zoom what)
  get_filename_component(name ${png} NAME)
  get_filename_component(dir ${png} DIRECTORY)
  set(rgba ${PROJECT_BINARY_DIR}/palette-rgba/${what}/${name})
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir} ${PROJECT_BINARY_DIR}/palette-rgba/${what}
    COMMAND ${CREASE_RSVG_CONVERT} --zoom ${zoom} --output ${rgba} ${svg}
    COMMAND ${CREASE_PNGQUANT} --force --strip --speed 1 --nofs --output ${png} 256 ${rgba}
    DEPENDS ${svg}
    COMMENT "Rasterising ${what} ${name}")
endfunction()
file(GLOB crease_icon_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/icons/*.svg)
set(crease_icons)
foreach(svg ${crease_icon_sources})
  get_filename_component(icon ${svg} NAME_WE)
  set(png ${PROJECT_SOURCE_DIR}/assets/Icons/${icon}.png)
  crease_palette_png(${svg} ${png} 1.5 icon)
  list(APPEND crease_icons ${png})
endforeach()
# Level pictures and theme art ship as their SVG sources, which the game draws when it loads them
# (src/engine/SvgPicture.cpp). librsvg draws them here too, into the build folder only, as the
# reference the engine's tests hold that drawing to. Pictures an older build rasterised beside
# their sources would be read instead of the drawings, so they go.
file(GLOB crease_art_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/Pictures/*.svg
  ${PROJECT_SOURCE_DIR}/assets/Themes/*/*.svg)
set(crease_art_references)
foreach(svg ${crease_art_sources})
  string(REGEX REPLACE "\\.svg$" ".png" stale ${svg})
  if(EXISTS ${stale})
    file(REMOVE ${stale})
  endif()
  file(RELATIVE_PATH art ${PROJECT_SOURCE_DIR}/assets ${svg})
  string(REGEX REPLACE "\\.svg$" ".png" png ${PROJECT_BINARY_DIR}/svg-reference/${art})
  get_filename_component(png_dir ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
    COMMAND ${CREASE_RSVG_CONVERT} --output ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rasterising ${art} as the reference drawing")
  list(APPEND crease_art_references ${png})
endforeach()
# The album's small copies of the level pictures (assets/Album/LevelN.svg): the same drawings
# at 0.3 of their size, drawn by the game like the pictures, a tenth of the bytes of palette
# PNGs. PNGs an older build made there would be read instead, so they go.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB crease_picture_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/Pictures/*.svg)
foreach(svg ${crease_picture_sources})
  get_filename_component(picture ${svg} NAME_WE)
  set(small ${PROJECT_SOURCE_DIR}/assets/Album/${picture}.svg)
  if(EXISTS ${PROJECT_SOURCE_DIR}/assets/Album/${picture}.png)
    file(REMOVE ${PROJECT_SOURCE_DIR}/assets/Album/${picture}.png)
  endif()
  add_custom_command(OUTPUT ${small}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/scale-drawing.py ${svg} ${small} 0.3
    DEPENDS ${svg} ${PROJECT_SOURCE_DIR}/tools/scale-drawing.py
    COMMENT "Making the album's ${picture}")
  list(APPEND crease_icons ${small})
endforeach()
# The sounds are synthesised by tools/make-sounds.py and encoded as Ogg Vorbis (oggenc); numpy
# makes the music's samples, so the script runs under the system's Python, where
# python3-numpy is.
find_program(CREASE_OGGENC oggenc)
if(NOT CREASE_OGGENC)
  message(FATAL_ERROR "oggenc is missing: install Debian's vorbis-tools (tools/install-deps.sh)")
endif()
find_program(CREASE_SOUND_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT CREASE_SOUND_PYTHON)
  find_program(CREASE_SOUND_PYTHON python3)
endif()
execute_process(COMMAND ${CREASE_SOUND_PYTHON} -c "import numpy" RESULT_VARIABLE crease_numpy_missing OUTPUT_QUIET ERROR_QUIET)
if(crease_numpy_missing)
  message(FATAL_ERROR "${CREASE_SOUND_PYTHON} cannot import numpy: install Debian's python3-numpy (tools/install-deps.sh)")
endif()
set(crease_sounds_stamp ${CMAKE_CURRENT_BINARY_DIR}/sounds.stamp)
add_custom_command(OUTPUT ${crease_sounds_stamp}
  COMMAND ${CREASE_SOUND_PYTHON} ${PROJECT_SOURCE_DIR}/tools/make-sounds.py ${PROJECT_SOURCE_DIR}/assets/Sounds
  COMMAND ${CMAKE_COMMAND} -E touch ${crease_sounds_stamp}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make-sounds.py
  COMMENT "Making the sounds (tools/make-sounds.py)")
add_custom_target(crease_assets DEPENDS ${crease_font} ${crease_icons} ${crease_sounds_stamp})
add_dependencies(crease crease_assets)
# The level tests load the shipped levels, whose pictures are made here.
if(TARGET crease_level_tests)
  add_dependencies(crease_level_tests crease_assets)
endif()
# The engine's tests read the shipped sounds, and compare the picture reader with librsvg.
if(TARGET crease_engine_tests)
  add_dependencies(crease_engine_tests crease_assets)
  add_custom_target(crease_svg_references DEPENDS ${crease_art_references})
  add_dependencies(crease_engine_tests crease_svg_references)
endif()

# The screenshot test: a virtual display of its own, the test scene's picture, its pixels checked;
# and the renderer's own tests, which need a GL context too.
if(CREASE_TESTS)
  set(xvfb ${PROJECT_SOURCE_DIR}/tests/platform/screenshot_xvfb.sh)
  add_executable(crease_screenshot_check ${PROJECT_SOURCE_DIR}/tests/platform/screenshot_check.cpp)
  target_link_libraries(crease_screenshot_check PRIVATE crease_stb)
  # The portrait reference shape, a wider screen and a taller one: the canvas fit and the camera's
  # aspect must hold at each.
  foreach(size 540x960 900x960 540x1200)
    add_test(NAME screenshot_${size}
      COMMAND ${xvfb} ${PROJECT_SOURCE_DIR}/tests/platform/screenshot.sh $<TARGET_FILE:crease>
        $<TARGET_FILE:crease_screenshot_check> ${PROJECT_SOURCE_DIR}/tests/platform/screenshot/scene.script
        ${CMAKE_CURRENT_BINARY_DIR}/screenshot-${size}.png ${size})
    set_tests_properties(screenshot_${size} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
  endforeach()

  # The game itself from the launch scene, each shot after its script pieces
  # (tests/platform/gameplay-screenshot/), its pixels checked: the launch bar, level 1 before,
  # during and after its fold, the win, the unlock panel on the fifth win, the theme picker, the
  # settings, the rate-us panel on the ninth win, a failed order on level 2, a lit hint and the
  # album.
  foreach(shot splash:splash level:start fold-middle:start,fold,middle fold-done:start,fold,folded
      win:start,fold,celebration theme-unlock:start,wins-1-to-4,win-5 themes:start,themes
      settings:start,settings rate-us:start,wins-1-to-4,win-5,close-unlock,wins-6-to-9 fail:start,fail-2
      hint:start,hint hint-unfold:start,hint-unfold album:start,wins-1-to-4,album editor:start,editor)
    string(REPLACE ":" ";" parts ${shot})
    list(GET parts 0 name)
    list(GET parts 1 pieces)
    string(REPLACE "," ";" pieces ${pieces})
    add_test(NAME screenshot_gameplay_${name}
      COMMAND ${xvfb} ${PROJECT_SOURCE_DIR}/tests/platform/gameplay-screenshot.sh $<TARGET_FILE:crease>
        $<TARGET_FILE:crease_screenshot_check> ${name} ${CMAKE_CURRENT_BINARY_DIR}/gameplay-${name}.png
        ${CMAKE_CURRENT_BINARY_DIR}/gameplay-screenshot-data-${name} ${pieces})
    set_tests_properties(screenshot_gameplay_${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
  # The win of the rotation's last level, from a saved game at level 30.
  add_test(NAME screenshot_gameplay_end-of-content
    COMMAND ${xvfb} ${PROJECT_SOURCE_DIR}/tests/platform/gameplay-screenshot.sh $<TARGET_FILE:crease>
      $<TARGET_FILE:crease_screenshot_check> end-of-content ${CMAKE_CURRENT_BINARY_DIR}/gameplay-end-of-content.png
      ${CMAKE_CURRENT_BINARY_DIR}/gameplay-screenshot-data-end-of-content --saved-level 29 start win-30)
  set_tests_properties(screenshot_gameplay_end-of-content PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  # Our own ads (CREASE_ADS_PROVIDER=house): the app-open card at launch and a rewarded video
  # two seconds in.
  foreach(shot house-app-open:house-launch house-video:house-launch,house-video)
    string(REPLACE ":" ";" parts ${shot})
    list(GET parts 0 name)
    list(GET parts 1 pieces)
    string(REPLACE "," ";" pieces ${pieces})
    add_test(NAME screenshot_gameplay_${name}
      COMMAND ${xvfb} ${PROJECT_SOURCE_DIR}/tests/platform/gameplay-screenshot.sh $<TARGET_FILE:crease>
        $<TARGET_FILE:crease_screenshot_check> ${name} ${CMAKE_CURRENT_BINARY_DIR}/gameplay-${name}.png
        ${CMAKE_CURRENT_BINARY_DIR}/gameplay-screenshot-data-${name} ${pieces})
    set_tests_properties(screenshot_gameplay_${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
      ENVIRONMENT CREASE_ADS_PROVIDER=house)
  endforeach()
  # Level 1 and the panels on wider and taller screens, a phone's among them, and a wide desktop
  # window: the same checks, placed by the canvas and camera fits.
  foreach(shot level:start settings:start,settings themes:start,themes editor:start,editor)
    string(REPLACE ":" ";" parts ${shot})
    list(GET parts 0 name)
    list(GET parts 1 pieces)
    string(REPLACE "," ";" pieces ${pieces})
    foreach(size 900x960 540x1200 390x844 1280x720)
      add_test(NAME screenshot_gameplay_${name}_${size}
        COMMAND ${xvfb} ${PROJECT_SOURCE_DIR}/tests/platform/gameplay-screenshot.sh $<TARGET_FILE:crease>
          $<TARGET_FILE:crease_screenshot_check> ${name} ${CMAKE_CURRENT_BINARY_DIR}/gameplay-${name}-${size}.png
          ${CMAKE_CURRENT_BINARY_DIR}/gameplay-screenshot-data-${name}-${size} --size ${size} ${pieces})
      set_tests_properties(screenshot_gameplay_${name}_${size} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
    endforeach()
  endforeach()
  # Screens wider than tall, a desktop window and a landscape phone, with a patterned theme chosen
  # in the picker (a tap on its thumbnail, placed for that size): the background tiled to the
  # edges, the sheet where the fits put it.
  foreach(size 1280x720 844x390)
    add_test(NAME screenshot_gameplay_wide_${size}
      COMMAND ${xvfb} ${PROJECT_SOURCE_DIR}/tests/platform/gameplay-screenshot.sh $<TARGET_FILE:crease>
        $<TARGET_FILE:crease_screenshot_check> wide ${CMAKE_CURRENT_BINARY_DIR}/gameplay-wide-${size}.png
        ${CMAKE_CURRENT_BINARY_DIR}/gameplay-screenshot-data-wide-${size} --size ${size} start linen-${size})
    set_tests_properties(screenshot_gameplay_wide_${size} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()

  # The lit hints and the album's two pages on a wide screen, a taller one and a phone's; the MADE
  # HERE page with three levels kept, two of them with pattern pictures.
  set(kept --made-here ${PROJECT_SOURCE_DIR}/tests/platform/gameplay-screenshot/made-here.codes)
  foreach(shot hint:start,hint hint-unfold:start,hint-unfold album:start,wins-1-to-4,album
      album-made-here:start,album-made-here)
    string(REPLACE ":" ";" parts ${shot})
    list(GET parts 0 name)
    list(GET parts 1 pieces)
    string(REPLACE "," ";" pieces ${pieces})
    set(sizes 1280x720 540x1200 390x844)
    if(name STREQUAL "album-made-here")
      list(APPEND sizes 540x960)
      set(pieces ${kept} ${pieces})
    endif()
    foreach(size ${sizes})
      add_test(NAME screenshot_gameplay_${name}_${size}
        COMMAND ${xvfb} ${PROJECT_SOURCE_DIR}/tests/platform/gameplay-screenshot.sh $<TARGET_FILE:crease>
          $<TARGET_FILE:crease_screenshot_check> ${name} ${CMAKE_CURRENT_BINARY_DIR}/gameplay-${name}-${size}.png
          ${CMAKE_CURRENT_BINARY_DIR}/gameplay-screenshot-data-${name}-${size} --size ${size} ${pieces})
      set_tests_properties(screenshot_gameplay_${name}_${size} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
    endforeach()
  endforeach()

  set(desktop_sources ${platform_sources})
  list(FILTER desktop_sources EXCLUDE REGEX "/main\\.cpp$")
  add_executable(crease_screenshot_tests ${desktop_sources} ${PROJECT_SOURCE_DIR}/tests/platform/screenshot_renderer_tests.cpp)
  target_link_libraries(crease_screenshot_tests PRIVATE crease_editor PkgConfig::CREASE_DESKTOP crease_stb GTest::gtest)
  target_compile_definitions(crease_screenshot_tests PRIVATE CREASE_DEFAULT_ASSETS="${PROJECT_SOURCE_DIR}/assets")
  add_dependencies(crease_screenshot_tests crease_assets)
  add_test(NAME screenshot_renderer
    COMMAND ${xvfb} $<TARGET_FILE:crease_screenshot_tests> --gtest_filter=-OpenALSoundWithoutDevice.*)
  set_tests_properties(screenshot_renderer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
  add_test(NAME screenshot_sound_without_device
    COMMAND ${xvfb} $<TARGET_FILE:crease_screenshot_tests> --gtest_filter=OpenALSoundWithoutDevice.*)
  set_tests_properties(screenshot_sound_without_device PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
    ENVIRONMENT ALSOFT_DRIVERS=no-such-driver)

  # Without a display the desktop modes say so and point to the headless runner.
  add_test(NAME desktop_no_display
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY $<TARGET_FILE:crease> --window)
  set_tests_properties(desktop_no_display PROPERTIES
    PASS_REGULAR_EXPRESSION "crease --window: there is no display to draw on.*crease --headless")
endif()
