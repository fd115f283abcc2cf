# Run at every build (cmake -P): writes OUTPUT, a header naming the git
# commit the sources are at, and whether tracked files differ from it. A
# tree that is no git checkout, or a machine without git, gives no commit
# rather than a failed build. The file is rewritten only when its text
# changes, so an unchanged commit recompiles nothing.
#   -DSOURCE_DIR=... -DOUTPUT=... [-DGIT_EXECUTABLE=...]
set(commit "")
set(modified false)
if(GIT_EXECUTABLE AND EXISTS "${GIT_EXECUTABLE}")
  # safe.directory for this tree alone: a build as another user than the
  # checkout's owner (root in CI) still reads its commit.
  set(git ${GIT_EXECUTABLE} -c safe.directory=${SOURCE_DIR} -C ${SOURCE_DIR})
  execute_process(COMMAND ${git} rev-parse --show-toplevel --short=12 HEAD
                  RESULT_VARIABLE failed OUTPUT_VARIABLE answer ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  # Only a checkout of these sources counts: sources unpacked inside some
  # other repository are not at that repository's commit.
  set(top "")
  set(head "")
  if(NOT failed)
    string(REPLACE "\n" ";" answer "${answer}")
    list(GET answer 0 top)
    list(GET answer -1 head)
    file(REAL_PATH "${top}" top)
  endif()
  file(REAL_PATH "${SOURCE_DIR}" source)
  if(NOT failed AND top STREQUAL source AND head MATCHES "^[0-9a-f]+$")
    set(commit ${head})
    execute_process(COMMAND ${git} status --porcelain --untracked-files=no
                    RESULT_VARIABLE failed OUTPUT_VARIABLE changes ERROR_QUIET)
    if(NOT failed AND NOT changes STREQUAL "")
      set(modified true)
    endif()
  endif()
endif()

set(text "// Generated at build time by cmake/BuildCommit.cmake.
#pragma once

namespace cfg {
// The git commit of this build (\"\" when it was not built from a git checkout).
inline constexpr char BuildCommit[] = \"${commit}\";
// Whether tracked files differed from that commit.
inline constexpr bool BuildTreeModified = ${modified};
}  // namespace cfg
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
