# The Windows build from Linux: Debian's mingw-w64 compilers for 64-bit
# Windows, with POSIX threads (std::thread and the like need them). The
# programs run under Wine on Linux (cmake/wine-run.sh) for ctest.
#
#     cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZAVRO_MINGW_PREFIX x86_64-w64-mingw32)

find_program(CMAKE_CXX_COMPILER NAMES ${ZAVRO_MINGW_PREFIX}-g++-posix)
find_program(CMAKE_C_COMPILER NAMES ${ZAVRO_MINGW_PREFIX}-gcc-posix)
find_program(CMAKE_RC_COMPILER NAMES ${ZAVRO_MINGW_PREFIX}-windres)
if(NOT CMAKE_CXX_COMPILER OR NOT CMAKE_C_COMPILER)
  message(FATAL_ERROR "The Windows build needs mingw-w64's compilers with POSIX threads "
                      "(${ZAVRO_MINGW_PREFIX}-g++-posix): install the Debian packages mingw-w64 and "
                      "g++-mingw-w64-x86-64-posix (make windows does so as root)")
endif()

# Only the cross compiler's own libraries and headers are looked in: the
# host's ncurses or GoogleTest would not link into a Windows program.
set(CMAKE_FIND_ROOT_PATH /usr/${ZAVRO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The .exe runs alone: the C and C++ runtimes and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and GoogleTest's discovery run the test programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
