# How every program of ours writes its files: a file put at a path
# (output_file.h), the pieces every writer of a file is built from
# (file_writes.h), and the game's indexed PNG files (png_io.h). Product code
# in platform/desktop; the hosts, the asset compiler the build runs and the
# art tools, which also configure on their own, all link these two libraries.
get_filename_component(WOBBLIX_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

if(NOT TARGET wobblix_output_file)
  add_library(wobblix_output_file STATIC
    ${WOBBLIX_ROOT}/platform/desktop/output_file.cpp
    ${WOBBLIX_ROOT}/platform/desktop/file_writes.cpp)
  target_include_directories(wobblix_output_file PUBLIC ${WOBBLIX_ROOT})
  target_compile_options(wobblix_output_file PRIVATE ${WOBBLIX_WARNINGS})

  add_library(wobblix_png STATIC ${WOBBLIX_ROOT}/platform/desktop/png_io.cpp)
  target_include_directories(wobblix_png PUBLIC ${WOBBLIX_ROOT})
  target_link_libraries(wobblix_png PUBLIC PNG::PNG wobblix_output_file)
  target_compile_options(wobblix_png PRIVATE ${WOBBLIX_WARNINGS})
endif()
