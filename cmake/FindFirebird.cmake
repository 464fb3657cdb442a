# Finds the Firebird client library (3.0 or later) and its headers.
#
# Searches Firebird_ROOT (a CMake or environment variable) first, then the
# system's usual places and, on Windows, the installer's default folders.
# Debian's firebird-dev puts the library in the system's library folder; a
# Windows kit keeps the headers in include/, the import library in lib/
# (fbclient_ms.lib for MSVC) and fbclient.dll in its root.
#
# Gives:
#   Firebird::fbclient      the client library
#   Firebird_FOUND, Firebird_INCLUDE_DIR, Firebird_LIBRARY, Firebird_DLL (Windows)
#   Firebird_RUNTIME_FILES  on Windows, the files a program using the client
#   Firebird_RUNTIME_DIRS   needs beside it: fbclient.dll with the libraries it
#                           loads, firebird.msg, and for an embedded database
#                           the engine in plugins/ and the character sets in
#                           intl/. Empty elsewhere: the system's packages
#                           install them.

set(_firebird_pastas)
if(WIN32)
  foreach(_versao 5_0 4_0 3_0)
    list(APPEND _firebird_pastas "$ENV{ProgramFiles}/Firebird/Firebird_${_versao}")
  endforeach()
endif()

find_path(Firebird_INCLUDE_DIR NAMES firebird/Interface.h HINTS ${_firebird_pastas} PATH_SUFFIXES include)
find_library(Firebird_LIBRARY NAMES fbclient_ms fbclient HINTS ${_firebird_pastas} PATH_SUFFIXES lib)
set(_firebird_exigidos Firebird_LIBRARY Firebird_INCLUDE_DIR)

set(Firebird_RUNTIME_FILES)
set(Firebird_RUNTIME_DIRS)
if(WIN32)
  get_filename_component(_firebird_raiz "${Firebird_INCLUDE_DIR}" DIRECTORY)
  find_file(Firebird_DLL NAMES fbclient.dll HINTS "${_firebird_raiz}" ${_firebird_pastas} PATH_SUFFIXES bin)
  list(APPEND _firebird_exigidos Firebird_DLL)
  if(Firebird_DLL)
    get_filename_component(_firebird_raiz "${Firebird_DLL}" DIRECTORY)
    # The kit's own C runtime, ICU and zlib, whichever its version ships.
    file(GLOB Firebird_RUNTIME_FILES
      "${_firebird_raiz}/fbclient.dll" "${_firebird_raiz}/firebird.msg"
      "${_firebird_raiz}/icu*.dll" "${_firebird_raiz}/icudt*.dat" "${_firebird_raiz}/zlib1.dll"
      "${_firebird_raiz}/msvcp*.dll" "${_firebird_raiz}/msvcr*.dll" "${_firebird_raiz}/vcruntime*.dll")
    foreach(_pasta plugins intl)
      if(IS_DIRECTORY "${_firebird_raiz}/${_pasta}")
        list(APPEND Firebird_RUNTIME_DIRS "${_firebird_raiz}/${_pasta}")
      endif()
    endforeach()
  endif()
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Firebird REQUIRED_VARS ${_firebird_exigidos})
mark_as_advanced(Firebird_INCLUDE_DIR Firebird_LIBRARY Firebird_DLL)

if(Firebird_FOUND AND NOT TARGET Firebird::fbclient)
  if(WIN32)
    add_library(Firebird::fbclient SHARED IMPORTED)
    set_target_properties(Firebird::fbclient PROPERTIES
      IMPORTED_LOCATION "${Firebird_DLL}" IMPORTED_IMPLIB "${Firebird_LIBRARY}")
  else()
    add_library(Firebird::fbclient UNKNOWN IMPORTED)
    set_target_properties(Firebird::fbclient PROPERTIES IMPORTED_LOCATION "${Firebird_LIBRARY}")
  endif()
  set_target_properties(Firebird::fbclient PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${Firebird_INCLUDE_DIR}")
endif()
