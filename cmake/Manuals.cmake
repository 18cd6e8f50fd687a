# Every manual page under data/man is installed, compressed as Debian wants
# it (gzip -9n: no name, no time stamp, so the package is reproducible):
# data/man/NAME.N goes to share/man/manN, data/man/LANG/NAME.N to
# share/man/LANG/manN. A new page needs no change here, only a new file.
include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

set(man_source ${PROJECT_SOURCE_DIR}/data/man)
file(GLOB_RECURSE man_pages CONFIGURE_DEPENDS RELATIVE ${man_source} ${man_source}/*.[1-9])
set(man_outputs)
foreach(page IN LISTS man_pages)
    get_filename_component(language ${page} DIRECTORY)
    get_filename_component(file ${page} NAME)
    string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section ${file})
    set(copy ${CMAKE_BINARY_DIR}/man/${page})
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${man_source}/${page} ${copy}
        COMMAND ${GZIP} -9nf ${copy}
        DEPENDS ${man_source}/${page}
        COMMENT "Compressing manual page ${page}"
        VERBATIM)
    list(APPEND man_outputs ${copy}.gz)
    set(destination ${CMAKE_INSTALL_MANDIR}/man${section})
    if(language)
        set(destination ${CMAKE_INSTALL_MANDIR}/${language}/man${section})
    endif()
    install(FILES ${copy}.gz DESTINATION ${destination})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${man_outputs})
