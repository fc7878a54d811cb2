# Installing and packaging: the program and its terminal check, the manual,
# the documentation, and the settings an installed system starts with.
include(GNUInstallDirs)

set(MARQLAB_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/marqlab)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/installed/MARQLAB.INI CONTENT
  "fonts=${MARQLAB_FIGLET_FONTS}\nfiglet=figlet\ntexteditor=sensible-editor\nscrollview=yes\nautoprevview=yes\nautofileview=yes\nfontdirs=~/.local/share/figlet\ntlffonts=yes\nutf8=yes\nfontsample=yes\nviewlines=100000\nlongnames=yes\n")

install(TARGETS marqlab marqlab-keys RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/marqlab.1 doc/marqlab-keys.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES MARQLAB.TXT doc/copyright doc/changelog DESTINATION ${MARQLAB_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/installed/MARQLAB.INI
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/marqlab)

# The Debian package (scripts/package.sh): named like the program, so its
# documentation directory is the one the program looks in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marqlab)
set(CPACK_PACKAGE_VERSION 1.15)
set(CPACK_PACKAGE_CONTACT "Brackenmoorly <brackenmoorly@marqueelab.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen text-mode front end for FIGlet")
set(CPACK_PACKAGE_DESCRIPTION
  "Marqueelab lets you type up to four lines of text, pick a FIGlet font, a\n"
  "justification and a width, and see the text rendered as large banner\n"
  "letters in a scrollable window of an 80x25 colour screen, driven by\n"
  "Alt+letter keys and the mouse. It also renders whole text files and a\n"
  "preview of the text in every installed font. FIGlet does the rendering.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://marqueelab.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The installed settings start sensible-editor.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "figlet (>= 2.2.5), sensible-utils")
# The staging tree finished as Debian's tools would (cmake/debian_staging.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_staging.cmake)
set(CPACK_MARQLAB_STRIP ${CMAKE_STRIP})
# TOIlet's fonts, which tlffonts=yes lists.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "toilet-fonts")
include(CPack)

# The manual pages render without a warning as man shows them on an
# 80-column terminal (MANWIDTH=80 man -l: a line of 78 characters).
find_program(MARQLAB_GROFF groff)
if(BUILD_TESTING AND MARQLAB_GROFF)
  add_test(NAME ManualPages COMMAND ${MARQLAB_GROFF} -ww -z -man -Tutf8 -rLL=78n
    ${CMAKE_SOURCE_DIR}/doc/marqlab.1 ${CMAKE_SOURCE_DIR}/doc/marqlab-keys.1)
  set_tests_properties(ManualPages PROPERTIES FAIL_REGULAR_EXPRESSION "warning|error")
endif()
