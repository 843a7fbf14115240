# Cross build for 64-bit Windows with Debian's g++-mingw-w64-x86-64; CTest
# runs the results through wine.
#
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
#
# The compiler is the posix thread model one. walk itself starts no thread,
# but GoogleTest builds its thread safety on std::mutex, which GCC 12's
# win32 thread model lacks. Every program is linked statically (libgcc,
# libstdc++, and winpthread, which the posix model brings), so that
# walk.exe is one file that runs with nothing beside it, and the test
# programs run under wine without the mingw DLLs on its path.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(WALK_MINGW_SYSROOT /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH ${WALK_MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# wine64's own loader. The tests run in one persistent wine session (see
# README.md, "Under wine"), so that no session starts under a test and
# writes its notes onto that program's standard error.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
