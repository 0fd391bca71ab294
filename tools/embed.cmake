# Turns a binary file into a C++ array (used for the embedded font).
file(READ ${INPUT} HEX HEX)
string(LENGTH "${HEX}" LEN)
math(EXPR SIZE "${LEN} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," BYTES "${HEX}")
file(WRITE ${OUTPUT} "#include <cstddef>\nnamespace sky {\nextern const unsigned char kEmbeddedFont[] = {${BYTES}};\nextern const std::size_t kEmbeddedFontSize = ${SIZE};\n}\n")
