# The warnings every target is built with, through the INTERFACE target
# stampora_warnings; STAMPORA_WERROR turns them into errors. Shared with the
# fuzzer's own clang build.
add_library(stampora_warnings INTERFACE)
target_compile_options(stampora_warnings INTERFACE
    -Wall                 # the common mistakes
    -Wextra               # unused parameters, missing initialisers
    -Wpedantic            # stay within standard C++
    -Wshadow              # a local hiding a member or an outer name
    -Wconversion          # silent narrowing between sizes, offsets and ints
    -Wnon-virtual-dtor    # a polymorphic class deleted through its base
    -Wold-style-cast      # casts that say what they do
    $<$<BOOL:${STAMPORA_WERROR}>:-Werror>)
