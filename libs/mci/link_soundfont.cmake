# cmake -DLINK=<path> -DTARGET=<soundfont> -P link_soundfont.cmake
# Creates the link unless something (a file or a link) is there already.
if(NOT EXISTS "${LINK}" AND NOT IS_SYMLINK "${LINK}")
  file(CREATE_LINK "${TARGET}" "${LINK}" SYMBOLIC)
endif()
