# The Debian package of everything cmake --install installs (scripts/package
# builds a release and runs cpack). dpkg-shlibdeps (package dpkg-dev) turns
# the libraries the programs link into the Depends line; what they load at
# run time without linking it is recommended by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vardex)
set(CPACK_PACKAGE_VENDOR "Quillborne")
set(CPACK_PACKAGE_CONTACT "Vardex support <support@vardex.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://vardex.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "duplicate file finder with a safe clean-up")
# The long description; CPack indents it and marks the empty line between
# the paragraphs as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION
    "Vardex searches a set of folders, each with its own file masks and size,
date and attribute filters, and groups the files by name, by size, by name
and size and, after a byte-by-byte comparison, by content. Marked copies,
chosen by hand or by smart marking, can be moved to the trash, deleted,
copied or moved, after a check of every disk's trash and with full logs.

The package holds the Qt desktop program vardex with its help and the
command line program vardex-cli.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xdg-open and xdg-mime open files and find the text editor; Qt's Wayland
# plugin lets the program run as a native Wayland client.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
