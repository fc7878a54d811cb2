# Writes the six default lines of MARQLAB.INI (POSIX line ends).
file(WRITE ${OUT} "fonts=fonts\nfiglet=figlet.exe\ntexteditor=edit\nscrollview=yes\nautoprevview=yes\nautofileview=yes\n")
