# Cross-building the Windows (x86-64) programs on Debian with MinGW-w64, posix thread model
# (package g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Every program and DLL of ours uses the compiler's run-time libraries as DLLs (libstdc++-6,
# libgcc_s_seh-1, libwinpthread-1), as the Qt DLLs do: one C++ run time in the process, shared by
# the programs, zrtutils and Qt. The top-level CMakeLists.txt puts those three DLLs beside the
# programs in the build tree; tools/windows-build.sh ships them in the program folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZRT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZRT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZRT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZRT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZRT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The prefixes given in CMAKE_PREFIX_PATH hold Windows builds (the Qt that tools/qt-mingw.sh
# makes): each is searched as a root of its own, since packages are looked for under the roots
# only, and Qt's package finds its modules in folders under its prefix.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})

# Tests run the Windows programs through Wine.
find_program(ZRT_WINE_PROGRAM wine)
if(ZRT_WINE_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZRT_WINE_PROGRAM})
endif()

# CLI11 and nlohmann-json are header-only: the build machine's packages serve the Windows build
# too. Their CMake packages lie outside the find roots, so they are named here; cli/ takes only
# their headers.
set(CLI11_DIR /usr/share/cmake/CLI11 CACHE PATH "CLI11's CMake package")
set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH "nlohmann-json's CMake package")
