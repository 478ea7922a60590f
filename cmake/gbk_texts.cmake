# Writes a copy of a UTF-8 source file whose every non-ASCII character is
# turned into its GBK bytes as octal escapes ("错" -> \264\355), so that any
# compiler puts GBK texts into the binary, without a character-set option.
#   cmake -DIN=<source> -DOUT=<copy> -P gbk_texts.cmake
# iconv (glibc) converts, gbk_escapes.pl (perl-base) escapes; both are on
# every Debian system.
execute_process(
  COMMAND iconv -f UTF-8 -t GBK ${IN}
  COMMAND perl ${CMAKE_CURRENT_LIST_DIR}/gbk_escapes.pl ${IN}
  OUTPUT_FILE ${OUT}.new RESULTS_VARIABLE results ERROR_VARIABLE err)
if(NOT results STREQUAL "0;0")
  file(REMOVE ${OUT}.new)
  message(FATAL_ERROR "${IN}: cannot be written in GBK (${results}): ${err}")
endif()
file(RENAME ${OUT}.new ${OUT})
