# Run by CPack on its staging tree: manual pages and the change log gzipped
# -9n (no name or time stored, so a rebuild gives the same bytes), as Debian
# has them.
file(GLOB_RECURSE files ${CPACK_TEMPORARY_DIRECTORY}/*)
list(FILTER files INCLUDE REGEX "/man/man[1-9]/[^/]+\\.[1-9]$|/doc/marqlab/changelog$")
foreach(file IN LISTS files)
  execute_process(COMMAND gzip -9n ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
