# The Debian package: `cpack --preset release` builds stampora_<version>_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stampora)
set(CPACK_PACKAGE_VENDOR "stampora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Attendance clock for a kiosk PC")
set(CPACK_PACKAGE_DESCRIPTION
    "Employees type their number and stamp clock-in, go-out, come-back and\
 clock-out; each record is appended in Shift_JIS to a record file and two\
 backups in the folder the clock was started from.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "stampora developers <stampora@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies come from dpkg-shlibdeps; the fonts are data that no
# library links against, yet the window's layout is drawn for their widths.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
include(CPack)
