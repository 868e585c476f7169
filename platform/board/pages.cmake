# The board's pages and the files it serves, apart from its server so that
# they build and test without it.
find_package(ZLIB REQUIRED)

set(board_dir ${CMAKE_CURRENT_LIST_DIR})
set(board_static_files
  board.css=${board_dir}/static/board.css
  icon-32.png=${WOBBLIX_ASSETS_DIR}/icon/icon-32.png
  icon-64.png=${WOBBLIX_ASSETS_DIR}/icon/icon-64.png)
set(board_static_paths "")
foreach(pair IN LISTS board_static_files)
  string(REGEX REPLACE "^[^=]*=" "" path "${pair}")
  list(APPEND board_static_paths ${path})
endforeach()
set(board_static_cpp ${CMAKE_CURRENT_BINARY_DIR}/board_static.cpp)
add_custom_command(OUTPUT ${board_static_cpp}
  COMMAND ${CMAKE_COMMAND} -DOUT=${board_static_cpp} "-DFILES=${board_static_files}" -P ${board_dir}/embed_files.cmake
  DEPENDS ${board_dir}/embed_files.cmake ${board_static_paths}
  VERBATIM)

add_library(wobblix_board_pages STATIC
  ${board_dir}/pages.cpp
  ${board_dir}/site_files.cpp
  ${board_static_cpp})
target_include_directories(wobblix_board_pages PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(wobblix_board_pages PUBLIC wobblix_core ZLIB::ZLIB)
target_compile_options(wobblix_board_pages PRIVATE ${WOBBLIX_WARNINGS})

# The site's answers over HTTP, on the server's library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(wobblix_site_routes STATIC ${board_dir}/site_routes.cpp)
target_link_libraries(wobblix_site_routes PUBLIC wobblix_board_pages PkgConfig::HTTPLIB)
target_compile_options(wobblix_site_routes PRIVATE ${WOBBLIX_WARNINGS})
