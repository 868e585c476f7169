# What the game's package and the board's share: the release's date as
# seconds, and manual pages written by scdoc, dated by that release.

find_program(WOBBLIX_GZIP gzip REQUIRED)
find_program(WOBBLIX_SCDOC scdoc)

# The release's date, as the metainfo and the changelogs give it too.
set(WOBBLIX_RELEASE_DATE 2026-12-18)

# Seconds from 1970 to midnight UTC of a YYYY-MM-DD date.
function(wobblix_date_epoch date result)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-0?([0-9]+)-0?([0-9]+)$" matched "${date}")
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR mp "${m} + 9")
  else()
    math(EXPR mp "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  math(EXPR seconds "${days} * 86400")
  set(${result} ${seconds} PARENT_SCOPE)
endfunction()
wobblix_date_epoch(${WOBBLIX_RELEASE_DATE} WOBBLIX_RELEASE_EPOCH)

# wobblix_add_manuals(TARGET OUT SECTION PAGE...): docs/PAGE.SECTION.scd with
# @VERSION@ filled in, made into OUT/PAGE.SECTION.gz and installed; without
# scdoc the pages are left out. Extra arguments after COMPONENT name the
# install component.
function(wobblix_add_manuals target out section)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "COMPONENT" "")
  if(NOT WOBBLIX_SCDOC)
    message(STATUS "No scdoc: the manual pages ${arg_UNPARSED_ARGUMENTS} are left out")
    return()
  endif()
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT Unspecified)
  endif()
  set(man_files)
  foreach(page IN LISTS arg_UNPARSED_ARGUMENTS)
    set(VERSION ${PROJECT_VERSION})
    configure_file(${PROJECT_SOURCE_DIR}/docs/${page}.${section}.scd ${out}/${page}.${section}.scd @ONLY)
    # scdoc dates the page by SOURCE_DATE_EPOCH: the release's own date.
    add_custom_command(
      OUTPUT ${out}/${page}.${section}.gz
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${WOBBLIX_RELEASE_EPOCH}
        sh -c "'${WOBBLIX_SCDOC}' < '${page}.${section}.scd' > '${page}.${section}' && '${WOBBLIX_GZIP}' -9nf '${page}.${section}'"
      WORKING_DIRECTORY ${out}
      DEPENDS ${out}/${page}.${section}.scd
      COMMENT "Writing the manual page ${page}(${section})"
      VERBATIM)
    list(APPEND man_files ${out}/${page}.${section}.gz)
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${man_files})
  install(FILES ${man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${arg_COMPONENT})
endfunction()

# wobblix_add_changelog(TARGET CHANGELOG OUT): CHANGELOG gzipped as Debian
# wants it (no name, no time inside) into OUT/changelog.gz.
function(wobblix_add_changelog target changelog out)
  add_custom_command(
    OUTPUT ${out}/changelog.gz
    COMMAND sh -c "'${WOBBLIX_GZIP}' -9n < '${changelog}' > '${out}/changelog.gz'"
    DEPENDS ${changelog}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out}/changelog.gz)
endfunction()
