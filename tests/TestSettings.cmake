# Read by ctest after the tests of ${program} are discovered: each setting's
# environment and label. The machine's own setting keeps the caller's locale
# and time zone; the others hold theirs against the caller's LC_* variables
# (LC_ALL) and LANGUAGE.
set(machine_environment "QT_QPA_PLATFORM=set:offscreen")
set(sv_SE_environment "${machine_environment};LANG=set:sv_SE.UTF-8;LC_ALL=set:sv_SE.UTF-8;LANGUAGE=unset:;TZ=set:Europe/Stockholm")
set(en_US_environment "${machine_environment};LANG=set:en_US.UTF-8;LC_ALL=set:en_US.UTF-8;LANGUAGE=unset:;TZ=set:America/New_York")
foreach(setting machine sv_SE en_US)
  if(${program}_${setting})
    set_tests_properties(${${program}_${setting}} PROPERTIES
      ENVIRONMENT_MODIFICATION "${${setting}_environment}" LABELS ${setting})
  endif()
endforeach()
