# Runs sistemas.cmake on a small tree of its own and fails unless it fails
# naming exactly the files that break its rule.
#   cmake -DPASTA=<scratch folder> -P sistemas-teste.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PASTA})
set(fontes ${PASTA}/src)
file(WRITE ${fontes}/platform/Comum.cpp "#include \"platform/Comum.h\"\n#include <unistd.h>\n")
file(WRITE ${fontes}/platform/Comum.h "#pragma once\n#  include \"Windows.h\"\n")
file(WRITE ${fontes}/platform/Trava_win.cpp "#include <windows.h>\n#include <sys/file.h>\n")
file(WRITE ${fontes}/platform/Trava_unix.cpp "#include <sys/file.h>\n#include <unistd.h>\n")
file(WRITE ${fontes}/app/Rede.cpp "#include <QTcpSocket>\n#include <netinet/in.h>\n")
file(WRITE ${fontes}/data/Portatil.cpp
  "#include \"platform/Sistema.h\"\n#include <QLockFile>\n#include <sys/types.h>\n#include <fcntl.h>\n// #include <unistd.h> would not be read: not at a line's start\n")
file(WRITE ${PASTA}/tests/support/Encaminhador.cpp "#include <QTcpServer>\n#include <poll.h>\n")
file(WRITE ${PASTA}/tests/support/Observador_unix.cpp "#include <sys/inotify.h>\n")
file(WRITE ${PASTA}/tests/support/Observador_win.cpp "#include <windows.h>\n")
file(WRITE ${PASTA}/tools/Ferramenta.cpp "#include <winsock2.h>\n")
file(WRITE ${PASTA}/bench/Medida.cpp "#include <sys/time.h>\n")
file(WRITE ${PASTA}/outra/Fora.cpp "#include <unistd.h>\n")
set(esperados src/app/Rede.cpp src/platform/Comum.cpp src/platform/Comum.h
  src/platform/Trava_win.cpp tests/support/Encaminhador.cpp tools/Ferramenta.cpp)

execute_process(COMMAND ${CMAKE_COMMAND} -DRAIZ=${PASTA} -P ${CMAKE_CURRENT_LIST_DIR}/sistemas.cmake
  RESULT_VARIABLE codigo OUTPUT_VARIABLE saida ERROR_VARIABLE saida)
string(REGEX MATCHALL "\n +[a-z]+/[^:]+:" nomeados "${saida}")
list(TRANSFORM nomeados REPLACE "\n +([^:]+):" "\\1")
list(REMOVE_DUPLICATES nomeados)
list(SORT nomeados)
if(codigo EQUAL 0 OR NOT nomeados STREQUAL esperados)
  message(FATAL_ERROR "Expected a failure naming ${esperados}; got code ${codigo} and:\n${saida}")
endif()
message(STATUS "The check named ${nomeados}.")
