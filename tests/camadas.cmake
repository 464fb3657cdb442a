# Fails when a file under src/ includes a header of a later layer. Each folder
# of src/ is a layer, in this order; a layer includes its own headers and
# those of the layers before it, and reaches later ones only through an
# interface or a callback of its own.
#   cmake -DFONTES=<folder src> -P camadas.cmake
cmake_minimum_required(VERSION 3.25)
set(camadas platform data channels collection dispatch app)

set(faltas "")
file(GLOB pastas LIST_DIRECTORIES true RELATIVE ${FONTES} ${FONTES}/*)
foreach(pasta IN LISTS pastas)
  if(IS_DIRECTORY ${FONTES}/${pasta} AND NOT pasta IN_LIST camadas)
    string(APPEND faltas "  src/${pasta}/ is no layer: give it its place in tests/camadas.cmake\n")
  endif()
endforeach()

foreach(camada IN LISTS camadas)
  list(FIND camadas ${camada} nivel)
  file(GLOB_RECURSE arquivos ${FONTES}/${camada}/*.h ${FONTES}/${camada}/*.cpp)
  foreach(arquivo IN LISTS arquivos)
    file(STRINGS ${arquivo} inclusoes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z]+/")
    foreach(inclusao IN LISTS inclusoes)
      string(REGEX MATCH "[\"<]([a-z]+)/" _ "${inclusao}")
      list(FIND camadas "${CMAKE_MATCH_1}" nivelIncluido)
      if(nivelIncluido GREATER nivel)
        file(RELATIVE_PATH caminho ${FONTES} ${arquivo})
        string(STRIP "${inclusao}" inclusao)
        string(APPEND faltas "  src/${caminho}: ${inclusao} (${camada} comes before ${CMAKE_MATCH_1})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

list(JOIN camadas " → " ordem)
if(faltas)
  message(FATAL_ERROR "Against the order of the layers, ${ordem}:\n${faltas}")
endif()
message(STATUS "Every include under src/ keeps the order ${ordem}.")
