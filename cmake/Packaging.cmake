# The Debian package: `cpack --preset release` builds stampora_<version>_amd64.deb
# and stampora-dbgsym_<version>_amd64.ddeb, the debug information of every
# program in it. Checked with lintian and hardening-check by
# scripts/package-check.
include(GNUInstallDirs)
include(cmake/Manuals.cmake)

set(STAMPORA_MAINTAINER "stampora maintainers <maintainers@stampora.example.org>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")

# The files Debian wants in /usr/share/doc/stampora: the licence in the
# machine-readable format and the changelog of a native package, compressed
# reproducibly like the manual pages.
set(doc_build ${CMAKE_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/data/doc/changelog.in ${doc_build}/changelog @ONLY)
add_custom_command(OUTPUT ${doc_build}/changelog.gz
    COMMAND ${GZIP} -9nkf ${doc_build}/changelog
    DEPENDS ${doc_build}/changelog
    VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${doc_build}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/data/doc/copyright ${doc_build}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stampora)
set(CPACK_PACKAGE_VENDOR "stampora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "attendance clock for a kiosk PC")
# Lines of at most 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION [=[
A window with a live clock where the employees of a workplace stamp their
arrival, their going out, their coming back and their leaving: an employee
types an employee number, presses one of the four stamp buttons and records
the stamp.

Each record is one line appended in Shift_JIS (code page 932) to a record
file and its two backups in the folder the clock was started from. A record
counts only once it is on the disk, and a failed write leaves no part of a
line behind. The window is in Japanese.

For whoever looks after the records, stampora-records checks that the three
copies agree and writes timesheets (Excel workbook or CSV) with late-night,
day-off and statutory overtime hours, and the window stampora-timesheet
(勤務表) shows the same check and timesheet, saves them and prints each
employee's attendance book on A4. Neither writes to a record folder.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${STAMPORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies come from dpkg-shlibdeps; the fonts are data that no
# library links against, yet the window's layout is drawn for their widths.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
# Only a Wayland session without XWayland needs the plugin; elsewhere the
# window shows through X11 just as well.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
# Qt's own file and print dialogs of stampora-timesheet speak Japanese with
# them; without, they fall back to English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# Every ELF file is stripped, its debug information going to the -dbgsym
# package under /usr/lib/debug/.build-id, as Debian's own builds do.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebugPackage.cmake)
include(CPack)
