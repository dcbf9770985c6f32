# Writes the TiMidity configuration for the patch folder: Debian's freepats
# configuration, without its Unix "dir" line where the patches sit beside it.
file(READ ${IN} text)
if(STRIP_DIR)
    string(REGEX REPLACE "(^|\n)dir [^\n]*" "\\1" text "${text}")
endif()
file(WRITE ${OUT} "${text}")
