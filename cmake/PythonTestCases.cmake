# Each test case of Python unittest modules as a CTest entry of its own,
# named PREFIX.MODULE.CLASS.METHOD (the module without its "test_"), so that
# a failure names the case and cases run side by side. The cases are listed
# when CMake configures; a change to a module configures again.
#
#   add_python_test_cases(PREFIX FOLDER MODULES test_a test_b ...
#                         [TIMEOUT S] [RUN_SERIAL] [LABELS label ...]
#                         [ENVIRONMENT VAR=VALUE ...] [INTERPRETER PYTHON])
# INTERPRETER: another Python than CMake's, such as Debian's /usr/bin/python3
# for a test that imports Debian's Python packages.
function(add_python_test_cases prefix folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "RUN_SERIAL" "TIMEOUT;INTERPRETER" "MODULES;ENVIRONMENT;LABELS")
  set(python ${Python3_EXECUTABLE})
  if(arg_INTERPRETER)
    set(python ${arg_INTERPRETER})
  endif()
  set(sources)
  foreach(module IN LISTS arg_MODULES)
    list(APPEND sources ${folder}/${module}.py)
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
  execute_process(
    COMMAND ${Python3_EXECUTABLE} -B ${PROJECT_SOURCE_DIR}/tests/list-test-cases.py ${arg_MODULES}
    WORKING_DIRECTORY ${folder}
    OUTPUT_VARIABLE listed ERROR_VARIABLE problem RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "The test cases of ${folder} could not be listed:\n${problem}")
  endif()
  string(REGEX MATCHALL "[^\n]+" ids "${listed}")
  foreach(id IN LISTS ids)
    string(REGEX REPLACE "^test_" "" name "${id}")
    add_test(NAME ${prefix}.${name}
      COMMAND ${python} -m unittest -v ${id}
      WORKING_DIRECTORY ${folder})
    if(arg_TIMEOUT)
      set_tests_properties(${prefix}.${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
    if(arg_RUN_SERIAL)
      set_tests_properties(${prefix}.${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(arg_LABELS)
      set_tests_properties(${prefix}.${name} PROPERTIES LABELS "${arg_LABELS}")
    endif()
    if(arg_ENVIRONMENT)
      set_tests_properties(${prefix}.${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
  endforeach()
endfunction()
