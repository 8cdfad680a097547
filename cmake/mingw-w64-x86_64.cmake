# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads), run under Wine.
#   cmake -S tests/win32 -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${MV_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in: the executables run without the toolchain's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's wine64 package keeps its programs out of PATH (the wine package adds the wrappers).
find_program(MV_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MV_WINE})
endif()
