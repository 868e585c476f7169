# What a distribution ships besides the two programs: the menu entry, the
# icons, the software-centre entry and its screenshots, the manual pages, the
# copyright and the changelog, and a Debian package of all of it:
#   (cd build && cpack -G DEB)
# The package is the same, byte for byte, from any build folder, as long as
# SOURCE_DATE_EPOCH is the same.

set(WOBBLIX_APP_ID org.wobblix.Wobblix)
set(WOBBLIX_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/games/wobblix)
set(data ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(out ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${out} ${out}/1x ${out}/screenshots)

include(${PROJECT_SOURCE_DIR}/cmake/packaging_helpers.cmake)

# --- The programs and the menu entry --------------------------------------------
install(TARGETS wobblix RUNTIME DESTINATION ${WOBBLIX_BINDIR_AT_INSTALL})
# The entry names the program by its full installed path, which only the
# install knows (cmake --install --prefix, or the package's /usr).
install(CODE "
  set(WOBBLIX_EXEC \"\${CMAKE_INSTALL_PREFIX}/\${WOBBLIX_BINDIR}/wobblix\")
  configure_file(\"${data}/${WOBBLIX_APP_ID}.desktop.in\" \"${out}/${WOBBLIX_APP_ID}.desktop\" @ONLY)
")
install(FILES ${out}/${WOBBLIX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# What the game is, in the software centre and in the package alike.
set(WOBBLIX_ABOUT_WELL "Round creatures in six colours drop down a well seven cells wide and nine
deep. Steer each one left or right as it falls; once landed they roll
diagonally into any free cell below, and three of one colour stacked in a
column vanish. Every level brings a new colour into play.")
set(WOBBLIX_ABOUT_PLAY "Play the classic game or the Christmas game with falling snow, with the
keyboard, the mouse or a gamepad. The eight best scores are kept.")
configure_file(${data}/${WOBBLIX_APP_ID}.metainfo.xml.in ${out}/${WOBBLIX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${out}/${WOBBLIX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${WOBBLIX_ASSETS_DIR}/icon/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${WOBBLIX_APP_ID}.png)
endforeach()

# --- Screenshots for the software centre, made by the sim at 3x ------------------
# The metainfo gives them at the publisher's address; a packager publishes
# these files there.
add_executable(wobblix_upscale ${PROJECT_SOURCE_DIR}/tools/upscale/upscale.cpp)
target_link_libraries(wobblix_upscale PRIVATE wobblix_png)
target_compile_options(wobblix_upscale PRIVATE ${WOBBLIX_WARNINGS})
set(shots title scores playing christmas)
set(shot_files)
set(shot_commands)
foreach(shot IN LISTS shots)
  list(APPEND shot_files ${out}/screenshots/wobblix-${shot}.png)
  list(APPEND shot_commands COMMAND wobblix_upscale 3 ${out}/1x/wobblix-${shot}.png
    ${out}/screenshots/wobblix-${shot}.png)
endforeach()
add_custom_command(
  OUTPUT ${shot_files}
  COMMAND wobblix-sim ${data}/screenshots/classic.sim
  COMMAND wobblix-sim ${data}/screenshots/christmas.sim
  ${shot_commands}
  WORKING_DIRECTORY ${out}/1x
  DEPENDS wobblix-sim wobblix_upscale ${data}/screenshots/classic.sim ${data}/screenshots/christmas.sim
  COMMENT "Taking the software centre's screenshots"
  VERBATIM)
add_custom_target(wobblix_screenshots ALL DEPENDS ${shot_files})
install(FILES ${shot_files} DESTINATION ${WOBBLIX_DATA_INSTALL_DIR}/screenshots)

# --- Manual pages, copyright, changelog ----------------------------------------------
wobblix_add_manuals(wobblix_manuals ${out} 6 wobblix wobblix-sim)

wobblix_add_changelog(wobblix_changelog ${data}/changelog ${out})
install(FILES ${data}/copyright ${out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- The Debian package -------------------------------------------------------------
set(CPACK_PACKAGE_NAME wobblix)
set(CPACK_PACKAGE_VENDOR "Bramblebee Games")
set(CPACK_PACKAGE_CONTACT "Bramblebee Games <wobblix@bramblebee.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game of round creatures that roll and vanish")
# The summary is the synopsis; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${WOBBLIX_ABOUT_WELL}\n\n${WOBBLIX_ABOUT_PLAY}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.bramblebee.example/wobblix/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# As Debian's own packages are: no compiler notes left in the programs.
find_program(WOBBLIX_OBJCOPY NAMES objcopy REQUIRED)
# The package's prefix is /usr, so the programs are in games unless told otherwise.
if(WOBBLIX_PROGRAM_DIR)
  set(WOBBLIX_PACKAGE_BINDIR ${WOBBLIX_PROGRAM_DIR})
else()
  set(WOBBLIX_PACKAGE_BINDIR games)
endif()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/drop_comments.cmake.in ${out}/drop_comments.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${out}/drop_comments.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/deb_member_modes.cmake)
# The game's files alone: the board server is a package of its own.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# Everything the install and the package take, without the tests: what
# scripts/play builds.
add_custom_target(wobblix_install_set)
add_dependencies(wobblix_install_set wobblix wobblix-sim wobblix_screenshots wobblix_changelog)
if(WOBBLIX_SCDOC)
  add_dependencies(wobblix_install_set wobblix_manuals)
endif()
