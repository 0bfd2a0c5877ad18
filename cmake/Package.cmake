# The Debian package: `cpack -G DEB` in a Release build makes lumenspire_<version>_<arch>.deb from
# the install rules, with the program in /usr/games and the shared libraries it needs found by
# dpkg-shlibdeps. The package's own files (the licence as the copyright file, the changelog) come
# in the component "debian" with the program, which a plain install leaves out.

# Debian keeps manual pages and changelogs compressed at the highest level and without a time
# stamp, so that the same sources make the same package.
find_program(LUMENSPIRE_GZIP gzip REQUIRED)
function(lumenspire_compressed source out_var)
    get_filename_component(name ${source} NAME)
    set(plain ${CMAKE_BINARY_DIR}/dist/${name})
    add_custom_command(OUTPUT ${plain}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${plain}
        COMMAND ${LUMENSPIRE_GZIP} -9nf ${plain}
        DEPENDS ${CMAKE_SOURCE_DIR}/${source}
        VERBATIM)
    add_custom_target(compress_${name} ALL DEPENDS ${plain}.gz)
    set(${out_var} ${plain}.gz PARENT_SCOPE)
endfunction()

set(LUMENSPIRE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/lumenspire)
lumenspire_compressed(dist/changelog changelog)
install(FILES ${changelog} DESTINATION ${LUMENSPIRE_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES LICENSE RENAME copyright DESTINATION ${LUMENSPIRE_DOCDIR} COMPONENT debian
        EXCLUDE_FROM_ALL)

set(LUMENSPIRE_PACKAGE_MAINTAINER
    "The Lumenspire developers <lumenspire@users.noreply.github.com>"
    CACHE STRING "The Maintainer field of the Debian package: a name and an address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumenspire)
set(CPACK_PACKAGE_VENDOR "The Lumenspire developers")
set(CPACK_PACKAGE_CONTACT ${LUMENSPIRE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D puzzle with a tower of gem-coloured cubes")
# The long description as Debian shows it, in lines of less than 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "A single-player puzzle. A tower of translucent cubes stands in the middle of"
    "the screen, and a picture shows the pattern its front must reach. Every cube"
    "has one of eight colours that form a ladder from red down to black."
    ""
    "A click drops a cube two steps down the ladder and each of its four"
    "neighbours one; a cube that falls below black is destroyed and the cubes"
    "above it slide down. Turn the tower a quarter at a time, undo up to three"
    "clicks, and finish twenty towers before spirit, time or the three lives run"
    "out.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Every component of the package goes into the one file; the plain install's bin/ stays out.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL desktop debian)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/lumenspire/lumenspire)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# On a Wayland desktop whose compositor leaves a window's caption and frame to the window, SDL has
# libdecor draw them, through a plugin nothing links; dpkg-shlibdeps adds the libraries after it.
# The font library is loaded only while the launcher shows (platform/os/dialog_canvas.cpp), so
# that nothing links it either: named here with the oldest version that has every call it makes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1, libsdl2-ttf-2.0-0 (>= 2.0.18)")
include(CPack)
