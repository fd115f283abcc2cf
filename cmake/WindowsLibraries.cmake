# The Windows build's OpenSSL, libmosquitto, libmicrohttpd and SQLite: Debian has no
# mingw-w64 packages of them, so tools/windows-libraries.sh builds them from
# Debian's source packages, once per machine into the user's cache, and
# copies them into this build tree. Each becomes an imported static library
# whose files a target of its own makes when a program that links it is
# built: the configurator links none of them, so building it builds none.
#
# One more library: a block in tools/windows-libraries.sh and one
# windows_library() line here.
set(windows_libraries_dir ${CMAKE_BINARY_DIR}/windows-libraries)
set(windows_libraries_script ${PROJECT_SOURCE_DIR}/tools/windows-libraries.sh)

# windows_library(TARGET NAME FILES file... [DEFINES d...] [LIBS l...] [NEEDS name...])
# NAME: the library's name in tools/windows-libraries.sh; FILES: its static
# libraries under lib/, the first the imported one; LIBS: what linking it
# needs besides; NEEDS: the other libraries of this list it is built with.
function(windows_library target name)
  cmake_parse_arguments(ARG "" "" "FILES;DEFINES;LIBS;NEEDS" ${ARGN})
  set(prefix ${windows_libraries_dir}/${name})
  list(TRANSFORM ARG_FILES PREPEND ${prefix}/lib/)
  # Always run: the script finds out quickly that the copy is current, and
  # then touches nothing, so that nothing links again.
  add_custom_target(windows_library_${name}
    COMMAND bash ${windows_libraries_script} ${windows_libraries_dir} ${CMAKE_TOOLCHAIN_FILE} ${name}
    BYPRODUCTS ${ARG_FILES}
    COMMENT "Windows library ${name} (tools/windows-libraries.sh)"
    USES_TERMINAL VERBATIM)
  foreach(need IN LISTS ARG_NEEDS)
    add_dependencies(windows_library_${name} windows_library_${need})
  endforeach()
  # CMake wants an imported target's include folder to exist already.
  file(MAKE_DIRECTORY ${prefix}/include)
  list(POP_FRONT ARG_FILES first)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${first})
  target_include_directories(${target} SYSTEM INTERFACE ${prefix}/include)
  target_compile_definitions(${target} INTERFACE ${ARG_DEFINES})
  target_link_libraries(${target} INTERFACE ${ARG_FILES} ${ARG_LIBS})
  add_dependencies(${target} windows_library_${name})
endfunction()

# OpenSSL's system needs: sockets, the random source, the registry. Neither
# crypt32 (no CryptoAPI engine; the system's CAs are read through a crypt32
# loaded on demand, port/win32/SystemTrust.cpp) nor user32 (built without
# its message box, tools/windows-libraries.sh).
windows_library(windows::openssl openssl FILES libssl.a libcrypto.a LIBS ws2_32 bcrypt advapi32)
windows_library(windows::mosquitto mosquitto FILES libmosquitto.a DEFINES LIBMOSQUITTO_STATIC
                LIBS windows::openssl NEEDS openssl)
windows_library(windows::microhttpd microhttpd FILES libmicrohttpd.a LIBS ws2_32)
windows_library(windows::sqlite sqlite FILES libsqlite3.a)
