# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads, so
# that std::thread and std::jthread work). The libraries built for Windows
# (scripts/windows.sh deps) live under VIGILOG_WIN_PREFIX; programs that run
# during the build (moc, rcc, the tests under ctest) come from the host, the
# tests through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VIGILOG_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VIGILOG_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VIGILOG_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VIGILOG_MINGW}-windres)

if(NOT VIGILOG_WIN_PREFIX AND DEFINED ENV{VIGILOG_WIN_PREFIX})
  set(VIGILOG_WIN_PREFIX $ENV{VIGILOG_WIN_PREFIX})
endif()
# try_compile projects read this file again: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VIGILOG_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${VIGILOG_MINGW} ${VIGILOG_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VIGILOG_WINE NAMES wine)
if(VIGILOG_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VIGILOG_WINE})
endif()
