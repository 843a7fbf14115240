# Cross build for 64-bit Windows with Debian's g++-mingw-w64-x86-64; CTest
# runs the results through wine.
#
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
#
# The compiler is the posix thread model one: walk's second thread, for
# the walk in blocks, is a std::thread, and GoogleTest builds its thread
# safety on std::mutex, neither of which GCC 12's win32 thread model has. Every program is linked statically (libgcc,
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

# The programs run under wine, without address-space randomization
# (setarch -R). Debian's wine64 has no preloader: its loader is a fixed
# executable at 0x7d000000, and the kernel starts its heap at a random
# place up to 1 GiB above it, a range that holds 0x7ffe0000, where wine
# must map Windows' shared user data. Now and then the heap is there first:
# wine stops with "failed to map the shared user data: c0000018" and status
# 1 before the program runs. Without randomization the heap starts right
# after the loader, 46 MiB below. The tests run in one persistent wine
# session (README.md, "Under wine"), so that no session starts under a test
# and writes its notes onto that program's standard error.
set(CMAKE_CROSSCOMPILING_EMULATOR setarch -R wine)
