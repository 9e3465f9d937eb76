# The Windows build: a version resource and icon in both programs, and the
# folder "KELM Programmer" that holds exactly what they need to run (target
# windows-folder): the programs, the Qt and MinGW DLLs and the plugins they
# load, the shipped data files, and the licences.
enable_language(RC)

file(READ ${CMAKE_SOURCE_DIR}/src/model/Version.h KELM_VERSION_HEADER)
string(REGEX MATCH "FileDescription = \"([^\"]*)\"" _ "${KELM_VERSION_HEADER}")
set(KELM_RC_DESCRIPTION ${CMAKE_MATCH_1})
string(REGEX MATCH "FileVersion = \"([^\"]*)\"" _ "${KELM_VERSION_HEADER}")
set(KELM_RC_VERSION ${CMAKE_MATCH_1})
string(REGEX MATCH "Comments = \"([^\"]*)\"" _ "${KELM_VERSION_HEADER}")
set(KELM_RC_COMMENTS ${CMAKE_MATCH_1})
string(REPLACE "." "," KELM_RC_VERSION_COMMAS ${KELM_RC_VERSION})
set(KELM_RC_ICON ${CMAKE_SOURCE_DIR}/packaging/windows/kelm-programmer.ico)

# kelm_add_version_resource(<target>): the version resource and icon in a program.
function(kelm_add_version_resource program)
  set(KELM_RC_PROGRAM ${program})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/version.rc.in ${CMAKE_BINARY_DIR}/rc/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_BINARY_DIR}/rc/${program}.rc)
  set_property(SOURCE ${CMAKE_BINARY_DIR}/rc/${program}.rc APPEND PROPERTY OBJECT_DEPENDS ${KELM_RC_ICON})
endfunction()
kelm_add_version_resource(kelm-programmer)
kelm_add_version_resource(kelm)
set_target_properties(kelm-programmer PROPERTIES WIN32_EXECUTABLE ON)

# What the programs load from the kit: the DLLs beside them, and the plugins in
# folders of their own. tests/windows/check-dlls.sh proves the list complete
# and nothing in it unused.
set(KELM_WINDOWS_DLLS Qt6Core Qt6Gui Qt6Widgets Qt6Sql libstdc++-6 libgcc_s_seh-1 libwinpthread-1)
set(KELM_WINDOWS_PLUGINS platforms/qwindows sqldrivers/qsqlite styles/qwindowsvistastyle)
set(KELM_WINDOWS_FOLDER "${CMAKE_BINARY_DIR}/KELM Programmer")
# The window's font, shipped in fonts/ (fonts-dejavu-core on the build machine).
find_path(KELM_DEJAVU_DIR DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(kit ${QT6_INSTALL_PREFIX})
set(copy_commands)
foreach(dll ${KELM_WINDOWS_DLLS})
  list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E copy ${kit}/${QT6_INSTALL_BINS}/${dll}.dll ${KELM_WINDOWS_FOLDER}/)
endforeach()
foreach(plugin ${KELM_WINDOWS_PLUGINS})
  get_filename_component(folder ${plugin} DIRECTORY)
  list(APPEND copy_commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELM_WINDOWS_FOLDER}/${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${kit}/${QT6_INSTALL_PLUGINS}/${plugin}.dll ${KELM_WINDOWS_FOLDER}/${folder}/)
endforeach()
foreach(data Values.i Default.b About.ini)
  list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/resources/${data} ${KELM_WINDOWS_FOLDER}/)
endforeach()
add_custom_target(windows-folder
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KELM_WINDOWS_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELM_WINDOWS_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kelm-programmer> $<TARGET_FILE:kelm> ${KELM_WINDOWS_FOLDER}/
  ${copy_commands}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/windows/LICENSE.txt ${KELM_WINDOWS_FOLDER}/
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/common-licenses/LGPL-3 ${KELM_WINDOWS_FOLDER}/LICENSE-Qt-LGPL-3.txt
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/common-licenses/GPL-3 ${KELM_WINDOWS_FOLDER}/LICENSE-GPL-3.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELM_WINDOWS_FOLDER}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${KELM_DEJAVU_DIR}/DejaVuSans.ttf ${KELM_DEJAVU_DIR}/DejaVuSans-Bold.ttf ${KELM_WINDOWS_FOLDER}/fonts/
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-dejavu-core/copyright ${KELM_WINDOWS_FOLDER}/LICENSE-DejaVu.txt
  DEPENDS kelm-programmer kelm
  COMMENT "Laying out ${KELM_WINDOWS_FOLDER}"
  VERBATIM)
