# Writes a C++ source that carries a text file as a string: -DINPUT=file -DOUTPUT=source
# -DSYMBOL=name gives "char const* const name" and "size_t const nameLength".
file(READ ${INPUT} QM_TEXT)
string(FIND "${QM_TEXT}" ")qmtext\"" QM_CLASH)
if(NOT QM_CLASH EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter )qmtext\"")
endif()
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; edit that file instead.\n#include <cstddef>\n\n"
  "extern char const* const ${SYMBOL};\nextern size_t const ${SYMBOL}Length;\n"
  "char const* const ${SYMBOL} = R\"qmtext(${QM_TEXT})qmtext\";\n"
  "size_t const ${SYMBOL}Length = sizeof(R\"qmtext(${QM_TEXT})qmtext\") - 1;\n")
