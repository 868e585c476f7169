# The board as it is installed, and its own Debian package:
#   (cd build && cpack --config CPackBoardConfig.cmake)
# beside the game's, made the same way and by the same helpers.
include(${PROJECT_SOURCE_DIR}/cmake/packaging_helpers.cmake)

set(data ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(out ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${out})

install(TARGETS wobblix-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT board)
wobblix_add_manuals(wobblix_board_manual ${out} 1 wobblix-board COMPONENT board)

# The unit names the program by its full installed path, which only the
# install knows.
install(CODE "
  set(WOBBLIX_BOARD_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/wobblix-board\")
  configure_file(\"${data}/wobblix-board.service.in\" \"${out}/wobblix-board.service\" @ONLY)
" COMPONENT board)
install(FILES ${out}/wobblix-board.service DESTINATION lib/systemd/system COMPONENT board)

wobblix_add_changelog(wobblix_board_changelog ${data}/changelog ${out})
install(FILES ${PROJECT_SOURCE_DIR}/platform/sdl/data/copyright ${out}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wobblix-board COMPONENT board)

# The package: the board's component alone.
set(WOBBLIX_PACKAGE_BINDIR bin)
find_program(WOBBLIX_OBJCOPY NAMES objcopy REQUIRED)
configure_file(${PROJECT_SOURCE_DIR}/platform/sdl/drop_comments.cmake.in ${out}/drop_comments.cmake @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/CPackBoardConfig.cmake.in ${CMAKE_BINARY_DIR}/CPackBoardConfig.cmake @ONLY)
