# Run by cpack after it has built the packages (CPACK_POST_BUILD_SCRIPTS),
# before it copies them out. CPack's -dbgsym package needs two repairs before
# Debian's tools accept it: its md5sums name the files by their path in
# CPack's staging folder instead of inside the package, and it has no
# /usr/share/doc entry (Debian's debug packages link theirs to the main
# package's, whose copyright and changelog then cover both). It is rebuilt
# in place, under the same name.
find_program(DPKG_DEB dpkg-deb REQUIRED)

foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT ddeb MATCHES "^(.*)/([^/_]+)-dbgsym_([^/]+)\\.ddeb$")
        continue()
    endif()
    set(package ${CMAKE_MATCH_2})
    set(tree ${CMAKE_MATCH_1}/_dbgsym_repair)

    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND ${DPKG_DEB} --raw-extract ${ddeb} ${tree} COMMAND_ERROR_IS_FATAL ANY)

    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
    list(SORT files)
    set(sums "")
    foreach(file IN LISTS files)
        file(MD5 ${tree}/${file} sum)
        string(APPEND sums "${sum}  ${file}\n")
        # Debug information is data, not something to run.
        file(CHMOD ${tree}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endforeach()
    file(WRITE ${tree}/DEBIAN/md5sums "${sums}")

    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${package} ${tree}/usr/share/doc/${package}-dbgsym SYMBOLIC)

    execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build ${tree} ${ddeb}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
