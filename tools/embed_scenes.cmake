# Builds the game's copy of its scene files (everything under scenes/: scenes, templates,
# scripted runs) into one C++ source, so that a phone, which has no scenes folder to open, reads
# them from the executable. Called with ROOT (the scenes folder) and OUTPUT.
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.json ${ROOT}/*.txt)
list(SORT files)
set(arrays "")
set(table "")
set(n 0)
foreach(rel ${files})
  file(READ ${ROOT}/${rel} hex HEX)
  string(LENGTH "${hex}" len)
  math(EXPR size "${len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char file${n}[] = {${bytes}0x00};\n")
  string(APPEND table "    {\"${rel}\", file${n}, ${size}},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp "#include <cstddef>\nnamespace sky {\nstruct EmbeddedFile {\n  const char* path;\n  const unsigned char* data;\n  std::size_t size;\n};\nnamespace {\n${arrays}}  // namespace\nextern const EmbeddedFile kEmbeddedSceneFiles[] = {\n${table}    {nullptr, nullptr, 0}};\nextern const std::size_t kEmbeddedSceneFileCount = ${n};\n}  // namespace sky\n")
# Rewritten only when the copy changes, so an unchanged tree does not recompile it.
configure_file(${OUTPUT}.tmp ${OUTPUT} COPYONLY)
file(REMOVE ${OUTPUT}.tmp)
