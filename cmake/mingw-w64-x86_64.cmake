# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix thread model:
# g++-mingw-w64-x86-64-posix). Used by scripts/windows.sh for Qt, the libraries and TelpaVidu.
# TELPA_PREFIJO_WINDOWS (cache variable or environment) is the folder the cross-built libraries
# are installed into; find_package and find_library look there and in MinGW's own root only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TELPA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TELPA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TELPA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TELPA_MINGW}-windres)
set(CMAKE_AR ${TELPA_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TELPA_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT TELPA_PREFIJO_WINDOWS AND DEFINED ENV{TELPA_PREFIJO_WINDOWS})
    set(TELPA_PREFIJO_WINDOWS $ENV{TELPA_PREFIJO_WINDOWS})
endif()
# Try-compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TELPA_PREFIJO_WINDOWS)

set(CMAKE_FIND_ROOT_PATH /usr/${TELPA_MINGW} ${TELPA_PREFIJO_WINDOWS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the cross-built libraries' .pc files only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${TELPA_PREFIJO_WINDOWS}/lib/pkgconfig:/usr/${TELPA_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")
