# The build tree mirrors an installed tree where the programs look for data: the executables find
# ../share/turrevane beside their folder, so a link there stands for the installed assets and no path
# is compiled into a program.
include(GNUInstallDirs)

configure_file(${CMAKE_SOURCE_DIR}/cmake/Version.h.in ${CMAKE_BINARY_DIR}/generated/turrevane/Version.h @ONLY)
add_library(turrevane_version INTERFACE)
target_include_directories(turrevane_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

set(TURREVANE_BUILD_SHARE ${CMAKE_BINARY_DIR}/share)
file(MAKE_DIRECTORY ${TURREVANE_BUILD_SHARE})
if(NOT EXISTS ${TURREVANE_BUILD_SHARE}/turrevane)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/assets ${TURREVANE_BUILD_SHARE}/turrevane SYMBOLIC COPY_ON_ERROR)
endif()

# __FILE__ in our code names files from the source root, so no source path lands in a program.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
