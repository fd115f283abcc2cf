# A program the tests start as a process of their own (sensorctl from the
# Python tests, the MQTT sink driver from the gtests): in a cross build the
# kernel cannot run it, so the tests get a launcher that runs it under
# CMAKE_CROSSCOMPILING_EMULATOR with the arguments it was given; exec keeps
# one process, so the tests' signals and exit codes reach the program as
# they do natively. Natively the launcher is the program itself.
# OUT_VAR names the path to start (a generator expression natively).
function(configurator_launcher target out_var)
  if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${out_var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  set(launcher ${CMAKE_BINARY_DIR}/emulated/${target})
  set(command "")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND command "'${word}' ")
  endforeach()
  file(GENERATE OUTPUT ${launcher}
       CONTENT "#!/bin/sh\nexec ${command}'$<TARGET_FILE:${target}>' \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  set(${out_var} ${launcher} PARENT_SCOPE)
endfunction()
