# The version of everything built here comes from project(... VERSION) in
# the top CMakeLists.txt: ProjectVersion.h carries it to the code and to the
# Windows version resources, CPack takes PROJECT_VERSION. BuildCommit.h adds
# the git commit, found again at every build. Both through project_version.
set(version_dir ${CMAKE_BINARY_DIR}/generated/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ProjectVersion.h.in ${version_dir}/ProjectVersion.h @ONLY)

find_package(Git QUIET)
add_custom_target(build_commit
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${version_dir}/BuildCommit.h
          -DGIT_EXECUTABLE=${GIT_EXECUTABLE} -P ${CMAKE_CURRENT_LIST_DIR}/BuildCommit.cmake
  BYPRODUCTS ${version_dir}/BuildCommit.h
  COMMENT "The git commit of this build"
  VERBATIM)

add_library(project_version INTERFACE)
target_include_directories(project_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
add_dependencies(project_version build_commit)
