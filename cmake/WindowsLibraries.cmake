# The Windows build's OpenSSL, libmosquitto, libmicrohttpd and SQLite: Debian has no
# mingw-w64 packages of them, so tools/windows-libraries.sh builds them from
# Debian's source packages into this build tree, once per version, while
# CMake configures. Each becomes an imported static library here.
set(windows_libraries_dir ${CMAKE_BINARY_DIR}/windows-libraries)
set(windows_libraries_script ${PROJECT_SOURCE_DIR}/tools/windows-libraries.sh)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${windows_libraries_script})
execute_process(
  COMMAND bash ${windows_libraries_script} ${windows_libraries_dir} ${CMAKE_TOOLCHAIN_FILE}
  RESULT_VARIABLE windows_libraries_result)
if(NOT windows_libraries_result EQUAL 0)
  message(FATAL_ERROR "The Windows libraries could not be built (tools/windows-libraries.sh)")
endif()

# windows_library(TARGET FOLDER FILE... [DEFINES d...] [LIBS l...])
function(windows_library target folder)
  cmake_parse_arguments(ARG "" "" "FILES;DEFINES;LIBS" ${ARGN})
  set(prefix ${windows_libraries_dir}/${folder})
  list(TRANSFORM ARG_FILES PREPEND ${prefix}/lib/)
  list(POP_FRONT ARG_FILES first)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${first})
  target_include_directories(${target} SYSTEM INTERFACE ${prefix}/include)
  target_compile_definitions(${target} INTERFACE ${ARG_DEFINES})
  target_link_libraries(${target} INTERFACE ${ARG_FILES} ${ARG_LIBS})
  file(READ ${prefix}/version version)
  string(STRIP "${version}" version)
  message(STATUS "${target}: Debian source ${version}")
endfunction()

# OpenSSL's system needs: sockets, the random source, the registry. Not
# crypt32: OpenSSL is built without the CryptoAPI engine, and the system's
# CAs are read through a crypt32 loaded on demand (port/win32/SystemTrust.cpp).
windows_library(windows::openssl openssl FILES libssl.a libcrypto.a LIBS ws2_32 bcrypt user32 advapi32)
windows_library(windows::mosquitto mosquitto FILES libmosquitto.a DEFINES LIBMOSQUITTO_STATIC LIBS windows::openssl)
windows_library(windows::microhttpd microhttpd FILES libmicrohttpd.a LIBS ws2_32)
windows_library(windows::sqlite sqlite FILES libsqlite3.a)
