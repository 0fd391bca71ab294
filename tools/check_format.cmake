# Fails when a C++ file under src/, tests/, bench/ or fuzz/ differs from what clang-format makes of it.
# Run as: cmake -DCLANG_FORMAT=clang-format -DROOT=<source dir> -P tools/check_format.cmake
file(GLOB_RECURSE files ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
     ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: code should be clang-formatted[^\n]*" lines "${err}")
  set(names "")
  foreach(l ${lines})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error.*" "" f "${l}")
    list(APPEND names ${f})
  endforeach()
  list(REMOVE_DUPLICATES names)
  string(REPLACE ";" "\n  " names "${names}")
  message(FATAL_ERROR "not formatted (run clang-format -i on them):\n  ${names}")
endif()
