# Fails when a C++ file of the program, its tests or its tools (src/, tests/,
# tools/) includes a header that only one kind of system has, unless the file
# is one of the per-system files the build picks for that system: *_win.*
# (built on Windows only) may include Windows' own headers, *_unix.* (built
# everywhere else) the POSIX ones. Every other file builds on both, so it
# includes neither.
#   cmake -DRAIZ=<the project's folder> -P sistemas.cmake
cmake_minimum_required(VERSION 3.25)

# Header names, in lower case, without ".h". Windows' C library has
# sys/types.h, sys/stat.h, fcntl.h and signal.h too: they are not here.
set(so_unix "unistd|poll|pthread|dlfcn|termios|pwd|grp|dirent|syslog|netdb|spawn|semaphore|strings|libgen|glob|fnmatch|ifaddrs|sys/(file|socket|mman|wait|time|ioctl|select|un|resource|utsname|uio|epoll|eventfd|poll|prctl|statvfs|ipc|shm|sem|msg|param|sysinfo|signalfd|inotify|random)|(arpa|netinet|net|linux)/[a-z0-9_/]+")
set(so_windows "windows|winsock2?|ws2tcpip|ws2def|winbase|winuser|windef|winnt|winerror|winreg|wincrypt|bcrypt|shlobj|shellapi|shlwapi|objbase|combaseapi|psapi|tlhelp32|dbghelp|winternl|mswsock|iphlpapi|lmcons|wtsapi32|mmsystem|tchar|io|direct|process|conio|qt_windows")

set(faltas "")
# The benchmarks measure against Debian's isql-fb and are built on Linux only.
set(pastas src tests tools)
set(arquivos "")
foreach(pasta IN LISTS pastas)
  file(GLOB_RECURSE daPasta ${RAIZ}/${pasta}/*.h ${RAIZ}/${pasta}/*.cpp)
  list(APPEND arquivos ${daPasta})
endforeach()
foreach(arquivo IN LISTS arquivos)
  file(RELATIVE_PATH caminho ${RAIZ} ${arquivo})
  file(STRINGS ${arquivo} inclusoes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(inclusao IN LISTS inclusoes)
    string(REGEX MATCH "[\"<]([^\">]+)[\">]" _ "${inclusao}")
    string(TOLOWER "${CMAKE_MATCH_1}" cabecalho)
    if(cabecalho MATCHES "^(${so_unix})\\.h$")
      set(sistema unix)
      set(onde "POSIX systems")
    elseif(cabecalho MATCHES "^(${so_windows})\\.h$")
      set(sistema win)
      set(onde "Windows")
    else()
      continue()
    endif()
    if(NOT caminho MATCHES "_${sistema}\\.[a-z]+$")
      string(STRIP "${inclusao}" inclusao)
      string(APPEND faltas "  ${caminho}: ${inclusao} (${onde} only: keep it in a *_${sistema}.cpp file)\n")
    endif()
  endforeach()
endforeach()

if(faltas)
  message(FATAL_ERROR "A header of one system only, outside that system's files:\n${faltas}")
endif()
message(STATUS "Every file under ${pastas} builds on Windows and on POSIX systems alike.")
