cmake_minimum_required(VERSION 3.25)
# Fails when a source file under ROOT/src includes a header of a folder above
# its own layer. Run as: cmake -DROOT=<folder holding src> -P CheckLayers.cmake
#
# A folder may include its own headers and those of the folders listed for it;
# headers found in no folder of src (Qt's, the standard library's, generated
# ui_*.h) are not checked.
set(may_include_model "")
set(may_include_link model)
set(may_include_device model link)
set(may_include_sim model link)
set(may_include_dialogs model device)
set(may_include_cli model link device sim)
set(may_include_editor model link device sim dialogs)
set(layers model link device sim dialogs cli editor)

# Includes that break the layers today and are about to go, as
# "<file>:<header>". The check fails once such an include is gone, so that its
# line here goes with it.
set(known_to_be_moved
)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: give -DROOT=<folder holding src>")
endif()

# Which folder each header lives in.
foreach(layer ${layers})
  file(GLOB headers RELATIVE ${ROOT}/src/${layer} ${ROOT}/src/${layer}/*.h)
  foreach(header ${headers})
    set(home_${header} ${layer})
  endforeach()
endforeach()

set(faults)
set(excepted_seen)
foreach(layer ${layers})
  file(GLOB files RELATIVE ${ROOT} ${ROOT}/src/${layer}/*.h ${ROOT}/src/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
      get_filename_component(header "${included}" NAME)
      set(home "${home_${header}}")
      if(home STREQUAL "" OR home STREQUAL layer OR home IN_LIST may_include_${layer})
        continue()
      endif()
      if("${file}:${header}" IN_LIST known_to_be_moved)
        list(APPEND excepted_seen "${file}:${header}")
        continue()
      endif()
      set(allowed "${may_include_${layer}}")
      if(allowed STREQUAL "")
        set(allowed "no other folder")
      endif()
      list(JOIN allowed ", " allowed)
      list(APPEND faults "${file} includes ${header} of src/${home} (src/${layer} may include its own headers and those of ${allowed})")
    endforeach()
  endforeach()
endforeach()

foreach(exception ${known_to_be_moved})
  if(NOT exception IN_LIST excepted_seen)
    list(APPEND faults "${exception} is listed as known to be moved but the include is gone: drop it from known_to_be_moved")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
message(STATUS "Every include keeps to the layers")
