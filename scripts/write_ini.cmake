# Writes the six default lines of MARQLAB.INI (POSIX line ends) and the
# settings that turn on what came after them, unless the user already has
# one: a rebuild must not throw away their settings.
if(NOT EXISTS ${OUT})
  file(WRITE ${OUT} "fonts=fonts\nfiglet=figlet.exe\ntexteditor=edit\nscrollview=yes\nautoprevview=yes\nautofileview=yes\nfontdirs=~/.local/share/figlet\ntlffonts=yes\nutf8=yes\nfontsample=yes\nviewlines=100000\nlongnames=yes\n")
endif()
