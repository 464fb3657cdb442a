# Runs sistemas.cmake on a small tree of its own and fails unless it fails
# naming exactly the files that break its rule.
#   cmake -DPASTA=<scratch folder> -P sistemas-teste.cmake
cmake_minimum_required(VERSION 3.25)

set(fontes ${PASTA}/src)
file(REMOVE_RECURSE ${fontes})
file(WRITE ${fontes}/platform/Comum.cpp "#include \"platform/Comum.h\"\n#include <unistd.h>\n")
file(WRITE ${fontes}/platform/Comum.h "#pragma once\n#  include \"Windows.h\"\n")
file(WRITE ${fontes}/platform/Trava_win.cpp "#include <windows.h>\n#include <sys/file.h>\n")
file(WRITE ${fontes}/platform/Trava_unix.cpp "#include <sys/file.h>\n#include <unistd.h>\n")
file(WRITE ${fontes}/app/Rede.cpp "#include <QTcpSocket>\n#include <netinet/in.h>\n")
file(WRITE ${fontes}/data/Portatil.cpp
  "#include \"platform/Sistema.h\"\n#include <QLockFile>\n#include <sys/types.h>\n#include <fcntl.h>\n// #include <unistd.h> would not be read: not at a line's start\n")
set(esperados app/Rede.cpp platform/Comum.cpp platform/Comum.h platform/Trava_win.cpp)

execute_process(COMMAND ${CMAKE_COMMAND} -DFONTES=${fontes} -P ${CMAKE_CURRENT_LIST_DIR}/sistemas.cmake
  RESULT_VARIABLE codigo OUTPUT_VARIABLE saida ERROR_VARIABLE saida)
string(REGEX MATCHALL "\n +src/[^:]+:" nomeados "${saida}")
list(TRANSFORM nomeados REPLACE "\n +src/([^:]+):" "\\1")
list(REMOVE_DUPLICATES nomeados)
list(SORT nomeados)
if(codigo EQUAL 0 OR NOT nomeados STREQUAL esperados)
  message(FATAL_ERROR "Expected a failure naming ${esperados}; got code ${codigo} and:\n${saida}")
endif()
message(STATUS "The check named ${nomeados}.")
