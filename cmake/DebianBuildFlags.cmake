# With STAMPORA_DEBIAN_BUILDFLAGS (the release preset turns it on) every
# target is compiled and linked with Debian's own build flags, every hardening
# feature included, as a Debian package build would: stack protector,
# FORTIFY, read-only relocations, immediate binding. They come after the
# build type's flags, so Debian's optimisation level is the one in force.
# DEB_BUILD_OPTIONS and the DEB_*FLAGS_* variables of the environment are
# honoured, as dpkg-buildflags always does.
option(STAMPORA_DEBIAN_BUILDFLAGS "Compile and link with dpkg-buildflags, hardening=+all" OFF)

if(STAMPORA_DEBIAN_BUILDFLAGS)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT DPKG_BUILDFLAGS)
        message(FATAL_ERROR "STAMPORA_DEBIAN_BUILDFLAGS needs dpkg-buildflags (package dpkg-dev)")
    endif()
    set(hardening "hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        # From the source folder, so that -ffile-prefix-map strips its path
        # from the debug information.
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${hardening}"
                    ${DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE flags
            OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(debian_${kind} UNIX_COMMAND "${flags}")
    endforeach()
    add_compile_options(${debian_CPPFLAGS} ${debian_CXXFLAGS})
    add_link_options(${debian_LDFLAGS})
    message(STATUS "Debian build flags: ${debian_CPPFLAGS} ${debian_CXXFLAGS} | ${debian_LDFLAGS}")
endif()
