# Checks the includes of one library's folder against the folders it stands on (run with cmake -P):
#   cmake -DDIR=<folder> -DALLOWED="engine/core;engine/math" -DFORBID_SYSTEM=ON -DSTAMP=<file> -P CheckIncludes.cmake
# DIR is relative to the source root (SOURCE_ROOT). An include of engine/... or game/... outside DIR and
# ALLOWED fails, naming the file, the line and the floors it may use. With FORBID_SYSTEM the library may not
# include SDL, OpenGL, OpenAL or Bullet headers (only the engine speaks to them).
cmake_minimum_required(VERSION 3.22)
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
file(GLOB_RECURSE files "${SOURCE_ROOT}/${DIR}/*.h" "${SOURCE_ROOT}/${DIR}/*.cpp")
set(failures "")
foreach(f ${files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include")
  file(RELATIVE_PATH rel "${SOURCE_ROOT}" "${f}")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"((engine|game)/[A-Za-z0-9_]+)/")
      set(folder "${CMAKE_MATCH_1}")
      # A folder's own subfolders (physics/internal) count as the folder.
      if(NOT folder STREQUAL DIR AND NOT DIR MATCHES "^${folder}/" AND NOT folder IN_LIST ALLOWED)
        string(APPEND failures "${rel}: ${line}\n  ${DIR} may include only ${DIR} and: ${ALLOWED}\n")
      endif()
    elseif(FORBID_SYSTEM AND line MATCHES "#[ \t]*include[ \t]*<(SDL|GL/|AL/|bt[A-Z]|bullet/|BulletCollision|BulletDynamics|LinearMath)")
      string(APPEND failures "${rel}: ${line}\n  only the engine includes the platform's libraries\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "An include runs against the floors:\n${failures}")
endif()
file(WRITE "${STAMP}" "")
