# The core: the rules, the drawing and the shell, linked unchanged into every
# host. Both the native build and the browser build make it from here, so the
# list of its sources lives in one place.
#
#   wobblix_add_core(TARGET
#     ASSETS_DIR dir                the pictures, sprites, sounds, font and icon
#     ASSET_COMPILER command        the native asset compiler: a path, or $<TARGET_FILE:...>
#     [ASSET_COMPILER_DEPENDS ...]  what the embedding step waits for
#     [OPTIONS ...])                extra compile options, such as warnings

get_filename_component(WOBBLIX_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(WOBBLIX_CORE_SOURCES
  seam/host.cpp
  game/game_state.cpp
  game/playfield.cpp
  game/scoring.cpp
  render/back_buffer.cpp
  render/blit_kernels.cpp
  render/text.cpp
  render/frame.cpp
  render/assets.cpp
  shell/app.cpp
  shell/screens.cpp
  shell/frame_cycle.cpp
  shell/window.cpp
  shell/score_file.cpp)

function(wobblix_add_core target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ASSETS_DIR;ASSET_COMPILER" "ASSET_COMPILER_DEPENDS;OPTIONS")
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS
    ${arg_ASSETS_DIR}/pictures/*.png
    ${arg_ASSETS_DIR}/sprites/*.png
    ${arg_ASSETS_DIR}/marks/*.png
    ${arg_ASSETS_DIR}/sounds/*.wav
    ${arg_ASSETS_DIR}/font/*.png
    ${arg_ASSETS_DIR}/icon/*.png)
  set(asset_source ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}/asset_data.cpp)
  add_custom_command(
    OUTPUT ${asset_source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}
    COMMAND ${arg_ASSET_COMPILER} ${arg_ASSETS_DIR} ${asset_source}
    DEPENDS ${arg_ASSET_COMPILER_DEPENDS} ${asset_files}
    COMMENT "Embedding the pictures, sprites, marks, sounds, font and icon"
    VERBATIM)
  set_source_files_properties(${asset_source} PROPERTIES COMPILE_OPTIONS "-Wno-overlength-strings")

  list(TRANSFORM WOBBLIX_CORE_SOURCES PREPEND ${WOBBLIX_ROOT}/ OUTPUT_VARIABLE sources)
  add_library(${target} STATIC ${sources} ${asset_source})
  target_include_directories(${target} PUBLIC ${WOBBLIX_ROOT})
  # Headers of the desktop libraries must not be reachable from the core: these
  # stand in front of the system's copies and refuse to compile.
  target_include_directories(${target} BEFORE PRIVATE ${WOBBLIX_ROOT}/cmake/core-only)
  target_compile_options(${target} PRIVATE ${arg_OPTIONS} -fno-exceptions -fno-rtti
    $<$<NOT:$<CONFIG:Debug>>:-O3>)
  # The copies' inner loops are a few instructions each; one that straddles
  # two 64-byte blocks of code runs a tenth slower on some CPUs, and where it
  # lands changes with every edit elsewhere.
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-falign-loops=64 WOBBLIX_HAVE_ALIGN_LOOPS)
  if(WOBBLIX_HAVE_ALIGN_LOOPS)
    set_source_files_properties(${WOBBLIX_ROOT}/render/blit_kernels.cpp PROPERTIES COMPILE_OPTIONS -falign-loops=64)
  endif()
  if(WOBBLIX_PLAIN_BLITS)
    target_compile_definitions(${target} PUBLIC WOBBLIX_PLAIN_BLITS)
  endif()
endfunction()
