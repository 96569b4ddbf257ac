# `cpack -G DEB` in the build folder makes a Debian package of what
# `cmake --install` puts under /usr.
set(CPACK_PACKAGE_NAME brimlux)
set(CPACK_PACKAGE_VENDOR "The Brimlux developers")
set(CPACK_PACKAGE_CONTACT "The Brimlux developers <brimlux@brimlux.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "film-like looks, dust and strength for your photos")
set(CPACK_PACKAGE_DESCRIPTION "Brimlux shows the photos of your Pictures folder as a grid and opens any of
them in an editor with 33 film-like looks, a strength slider and five dust
textures, and saves the full-size result as a new photo. brimlux-cli renders
folders of photos through the same filters from the command line.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://brimlux.app/")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are worked out from the binaries themselves
# (dpkg-shlibdeps); the Qt platform plugins come with libqt6gui6, which that
# finds. The interface names DejaVu fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
include(CPack)
