# Installation beyond the programs and the data files: the desktop entry and
# icon, the file type of configurations, AppStream metadata, manual pages, the
# QEV's udev rule, copyright and changelog; and the Debian package
# (`make package`).
set(KELM_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(KELM_HOMEPAGE "https://www.vorn.se/kelm-programmer/")
# Where the README's screenshot is published.
set(KELM_SCREENSHOT_URL "${KELM_HOMEPAGE}docs/window-sv.png")

install(FILES ${KELM_PACKAGING_DIR}/kelm-programmer.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KELM_PACKAGING_DIR}/kelm-programmer.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The same icon drawn in the fixed sizes, for desktops and menus that read no SVG.
foreach(size ${KELM_ICON_SIZES})
  install(FILES ${KELM_ICON_DIR}/kelm-programmer-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kelm-programmer.png)
endforeach()
install(FILES ${KELM_PACKAGING_DIR}/kelm-programmer-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME kelm-programmer.xml)
install(FILES ${KELM_PACKAGING_DIR}/application-x-kelm-configuration.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
# udev reads /usr/lib/udev/rules.d; it is not below lib64 or a multiarch folder.
install(FILES ${KELM_PACKAGING_DIR}/60-kelm-qev.rules DESTINATION lib/udev/rules.d)

# The newest changelog entry is the release: its version must be the
# project's, and it gives the AppStream release its date.
file(STRINGS ${KELM_PACKAGING_DIR}/changelog KELM_CHANGELOG_HEAD REGEX "^kelm-programmer \\(")
file(STRINGS ${KELM_PACKAGING_DIR}/changelog KELM_CHANGELOG_TRAILERS REGEX "^ -- ")
list(GET KELM_CHANGELOG_HEAD 0 KELM_CHANGELOG_HEAD)
list(GET KELM_CHANGELOG_TRAILERS 0 KELM_CHANGELOG_TRAILER)
string(REGEX REPLACE "^kelm-programmer \\(([^)]+)\\).*" "\\1" KELM_RELEASE_VERSION "${KELM_CHANGELOG_HEAD}")
if(NOT KELM_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: the newest entry is for ${KELM_RELEASE_VERSION}, "
                      "the project is ${PROJECT_VERSION}; add an entry for this version")
endif()
string(REGEX MATCH "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])" KELM_CHANGELOG_DATE "${KELM_CHANGELOG_TRAILER}")
set(KELM_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND KELM_MONTHS "${CMAKE_MATCH_2}" KELM_RELEASE_MONTH)
math(EXPR KELM_RELEASE_MONTH "${KELM_RELEASE_MONTH} + 1")
math(EXPR KELM_RELEASE_DAY "${CMAKE_MATCH_1}")
set(KELM_RELEASE_DATE "${CMAKE_MATCH_3}-${KELM_RELEASE_MONTH}-${KELM_RELEASE_DAY}")
string(REGEX REPLACE "-([0-9])(-|$)" "-0\\1\\2" KELM_RELEASE_DATE "${KELM_RELEASE_DATE}")
string(REGEX REPLACE "-([0-9])$" "-0\\1" KELM_RELEASE_DATE "${KELM_RELEASE_DATE}")
configure_file(${KELM_PACKAGING_DIR}/kelm-programmer.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/se.vorn.kelm_programmer.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/se.vorn.kelm_programmer.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(KELM_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kelm-programmer)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" sh ${KELM_PACKAGING_DIR}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${KELM_PACKAGING_DIR}/changelog VERBATIM)
set(KELM_PACKAGING_OUTPUTS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${KELM_PACKAGING_DIR}/copyright DESTINATION ${KELM_DOC_DIR})

# Manual pages, made from each program's own --help when it is built, so that
# they list the options the programs have.
find_program(KELM_HELP2MAN help2man REQUIRED) # scripts/install-deps.sh installs it
foreach(program kelm kelm-programmer kelm-sim)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  set(commands)
  if(program STREQUAL "kelm")
    set(commands --commands)
  endif()
  add_custom_command(OUTPUT ${page}
    COMMAND ${KELM_PACKAGING_DIR}/man/make-manpage.sh $<TARGET_FILE:${program}> ${PROJECT_VERSION}
            ${KELM_PACKAGING_DIR}/man/${program}.h2m ${page} ${commands}
    DEPENDS ${program} ${KELM_PACKAGING_DIR}/man/make-manpage.sh ${KELM_PACKAGING_DIR}/man/${program}.h2m
    COMMENT "Manual page ${program}(1)" VERBATIM)
  list(APPEND KELM_PACKAGING_OUTPUTS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(packaging-files ALL DEPENDS ${KELM_PACKAGING_OUTPUTS})

# The compiler's identification (.comment) is no part of the installed
# programs, as in every Debian package.
if(CMAKE_OBJCOPY AND NOT WIN32)
  install(CODE "
    foreach(program kelm kelm-programmer kelm-sim)
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${file}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelm-programmer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VORN Electronics AB")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure the KELM door alarm transmitter through the QEV")
# The extended description, below the summary; lines within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KELM Programmer is the service technician's tool for the KELM unit, a
battery-powered radio alarm transmitter that guards a door, connected
through the QEV USB interface. It reads, edits, keeps and writes the
unit's configuration and changes its radio codes.

The package holds the editor window kelm-programmer, the command-line
tool kelm, the simulator kelm-sim, and the QEV's udev rule, which gives
the QEV to the dialout group and to the user at the desktop.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KELM Programmer maintainers <kelm@vorn.se>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KELM_HOMEPAGE})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The service log needs Qt SQL's SQLite driver, a plugin that shlibdeps cannot
# see; the libraries come from shlibdeps, and the window's platform plugins
# (xcb, offscreen) with libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${KELM_PACKAGING_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
