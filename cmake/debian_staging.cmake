# Run by CPack on its staging tree, to make it what Debian's own tools would
# have left: the programs without the compiler's notes, manual pages and the
# change log gzipped -9n (no name or time stored, so a rebuild gives the same
# bytes), and the package's lintian overrides.
set(usr ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

foreach(program marqlab marqlab-keys)
  execute_process(COMMAND ${CPACK_MARQLAB_STRIP} --remove-section=.comment --remove-section=.note
    ${usr}/bin/${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB_RECURSE files ${CPACK_TEMPORARY_DIRECTORY}/*)
list(FILTER files INCLUDE REGEX "/man/man[1-9]/[^/]+\\.[1-9]$|/doc/marqlab/changelog$")
foreach(file IN LISTS files)
  execute_process(COMMAND gzip -9n ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Copied, not installed: file(INSTALL) would put CPack's DESTDIR in front.
configure_file(${CMAKE_CURRENT_LIST_DIR}/../doc/lintian-overrides
  ${usr}/share/lintian/overrides/marqlab COPYONLY)
