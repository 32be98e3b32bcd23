# Installation and the Debian package.
#
#   <prefix>/lib/quorvex/   the program folder: quorvex, libvbmp3.so and
#                           its FFmpeg module, libgogo.so, libmci.so and its
#                           modules, skin/,
#                           Quorvex.html, sample/, Quorvex.sf2 (a link to
#                           the system's General MIDI soundfont)
#   <prefix>/bin/quorvex    a link to the program in its folder
#   <prefix>/share/applications/quorvex.desktop
#   <prefix>/share/icons/hicolor/<n>x<n>/apps/quorvex.png, scalable/…svg
#
# The program folder of an install in /usr or /opt is not the user's to
# write: the program then keeps Quorvex.ini and Quorvex.m3u in
# $XDG_CONFIG_HOME/quorvex (platform/program_folder.h).
#
#   cmake --install build --prefix /tmp/q      (or DESTDIR=… cmake --install build)
#   (cd build && cpack -G DEB)                 quorvex_<version>_<arch>.deb
set(QUORVEX_INSTALL_DIR lib/quorvex)
set(QUORVEX_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/tools/desktop)

# Libraries and modules beside the program, found through $ORIGIN.
set(quorvex_installed_targets)
foreach(t quorvex vbmp3 vbmp3_coded gogo mci mci_midi mci_ffmpeg)
  if(TARGET ${t})
    list(APPEND quorvex_installed_targets ${t})
  endif()
endforeach()
set_target_properties(${quorvex_installed_targets} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${quorvex_installed_targets}
  RUNTIME DESTINATION ${QUORVEX_INSTALL_DIR}
  LIBRARY DESTINATION ${QUORVEX_INSTALL_DIR}
  NAMELINK_SKIP)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/skin/ DESTINATION ${QUORVEX_INSTALL_DIR}/skin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/sample/ DESTINATION ${QUORVEX_INSTALL_DIR}/sample)
install(FILES ${CMAKE_SOURCE_DIR}/help/Quorvex.html DESTINATION ${QUORVEX_INSTALL_DIR})

# The links. The soundfont's is relative inside /usr (as Debian wants),
# absolute from any other prefix.
set(quorvex_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${quorvex_links}/bin)
file(CREATE_LINK ../${QUORVEX_INSTALL_DIR}/quorvex ${quorvex_links}/bin/quorvex SYMBOLIC)
install(FILES ${quorvex_links}/bin/quorvex DESTINATION bin)
install(CODE [[
  set(font /usr/share/sounds/sf2/default-GM.sf2)
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(font ../../share/sounds/sf2/default-GM.sf2)
  endif()
  set(link "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/quorvex/Quorvex.sf2")
  file(REMOVE "${link}")
  file(CREATE_LINK "${font}" "${link}" SYMBOLIC)
  message(STATUS "Installing: ${link} -> ${font}")
]])

install(FILES ${QUORVEX_DESKTOP_DIR}/quorvex.desktop DESTINATION share/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${QUORVEX_DESKTOP_DIR}/icons/quorvex-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME quorvex.png)
endforeach()
install(FILES ${QUORVEX_DESKTOP_DIR}/icons/quorvex.svg DESTINATION share/icons/hicolor/scalable/apps)

# The manual page, the copyright and the changelog, compressed as Debian
# keeps them.
set(QUORVEX_MAINTAINER "Quorvex developers <quorvex@example.org>")
set(quorvex_docs ${CMAKE_BINARY_DIR}/install-docs)
file(MAKE_DIRECTORY ${quorvex_docs})
configure_file(${QUORVEX_DESKTOP_DIR}/changelog.in ${quorvex_docs}/changelog @ONLY)
configure_file(${QUORVEX_DESKTOP_DIR}/quorvex.1 ${quorvex_docs}/quorvex.1 COPYONLY)
find_program(QUORVEX_GZIP gzip REQUIRED)
foreach(doc changelog quorvex.1)
  execute_process(COMMAND ${QUORVEX_GZIP} -9nf ${doc} WORKING_DIRECTORY ${quorvex_docs})
endforeach()
install(FILES ${quorvex_docs}/quorvex.1.gz DESTINATION share/man/man1)
install(FILES ${QUORVEX_DESKTOP_DIR}/copyright ${quorvex_docs}/changelog.gz DESTINATION share/doc/quorvex)

# The Debian package: the libraries' packages from dpkg-shlibdeps, the
# soundfont the MIDI output needs, what the desktop should have besides.
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "Quorvex")
set(CPACK_PACKAGE_CONTACT "${QUORVEX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "skinned music player with playlists and timed lyrics")
set(CPACK_PACKAGE_DESCRIPTION "Quorvex plays MP3, WAVE, MIDI, WMA and audio CDs in a skinned
window with three playlists, a small visualization, timed lyrics, a tag
editor, a graphic equaliser and a converter. Its interface is in Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont | fluid-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk, qt6-translations-l10n, xdg-utils")
include(CPack)
