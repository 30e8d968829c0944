# `cpack -G DEB` in a configured tree builds the Debian package (see `make deb`, which
# configures with CMAKE_INSTALL_BINDIR=games, as Debian keeps games in /usr/games, and with
# Debian's hardening flags, and the SDL module in /usr/lib/<triplet>/zeltran): the game, its
# SDL module, its manual page, the copyright file and the
# changelog, the desktop menu entry with its icon and the AppStream description, installed
# under /usr, with the dependencies read from the shared libraries it links
# (dpkg-shlibdeps) and console-data, whose PC font the window cannot do without.
set(CPACK_PACKAGE_NAME zeltran)
set(CPACK_PACKAGE_VENDOR "The ZELTRAN developers")
set(CPACK_PACKAGE_CONTACT "The ZELTRAN developers <zeltran@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "code-breaking game on the PC colour text screen")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS console-data)
# The extended description, below the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The computer picks a secret code of digits and you find it. After each
guess a board of lamps shows how many of your digits occur in the code
and how many stand in the right place. Seven skill levels set the length
of the code, from two to eight digits.
.
It plays in a terminal (40 columns by 25 rows, with colours where the
terminal has them) or in a window of its own that shows the PC text
screen with its 8x16 font, colours and blinking; a desktop menu entry
starts the window. The beeps are square-wave tones through SDL, and
--mute plays in silence.")

include(CPack)
