# Fails when a file under src/ includes the generated form of another window.
# A window's form (ui_<Window>.h) is included only by that window's own files,
# those whose name begins with <Window>; the others reach its widgets through
# what the window declares.
#   cmake -DFONTES=<folder src> -P formularios.cmake
cmake_minimum_required(VERSION 3.25)

set(faltas "")
file(GLOB_RECURSE arquivos ${FONTES}/*.h ${FONTES}/*.cpp)
foreach(arquivo IN LISTS arquivos)
  get_filename_component(nome ${arquivo} NAME)
  file(STRINGS ${arquivo} inclusoes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]ui_[A-Za-z0-9_]+\\.h")
  foreach(inclusao IN LISTS inclusoes)
    string(REGEX MATCH "ui_([A-Za-z0-9_]+)\\.h" _ "${inclusao}")
    string(FIND "${nome}" "${CMAKE_MATCH_1}" posicao)
    if(NOT posicao EQUAL 0)
      file(RELATIVE_PATH caminho ${FONTES} ${arquivo})
      string(STRIP "${inclusao}" inclusao)
      string(APPEND faltas "  src/${caminho}: ${inclusao}\n")
    endif()
  endforeach()
endforeach()

if(faltas)
  message(FATAL_ERROR "Files that include another window's form:\n${faltas}")
endif()
message(STATUS "Every form under src/ is included only by its own window's files.")
