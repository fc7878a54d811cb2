# Writes the default lines of MARQLAB.INI (POSIX line ends), unless the
# user already has one: a rebuild must not throw away their settings.
if(NOT EXISTS ${OUT})
  file(WRITE ${OUT} "fonts=fonts\nfiglet=figlet.exe\ntexteditor=edit\nscrollview=yes\nautoprevview=yes\nautofileview=yes\nfontsample=yes\n")
endif()
