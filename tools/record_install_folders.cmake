# Run by `cmake --install` before anything is copied: writes down, in RECORD, every folder the
# install is about to make (each destination and its missing parents, DESTDIR left off as in
# CMake's own install_manifest.txt), so that `make uninstall` removes those folders again when
# they are left empty, and never a folder that was there before the install. A second install
# over the first keeps what the first one made.
# Set before this runs: FOLDERS (the destinations, relative to the prefix or absolute) and RECORD.
set(made "")
if(EXISTS "${RECORD}")
  file(STRINGS "${RECORD}" made)
endif()
foreach(folder IN LISTS FOLDERS)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  # Down to the first folder that is there already (the prefix itself may be new).
  while(NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}" AND NOT folder STREQUAL "/")
    list(APPEND made "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" lines)
file(WRITE "${RECORD}" "${lines}\n")
