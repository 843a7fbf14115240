# What every Linux cross build shares, included by the toolchain file of
# each processor after it names the processor and qemu's user-mode emulator:
#
#   set(CMAKE_SYSTEM_PROCESSOR aarch64)         # CMake's name of the processor
#   set(WALK_CROSS_TRIPLE aarch64-linux-gnu)    # Debian's g++-TRIPLE and /usr/TRIPLE
#   set(WALK_CROSS_QEMU qemu-aarch64)           # from qemu-user
#   include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
#
# The compilers are Debian's cross compilers, libraries and headers are
# taken from the target's tree only, and CTest runs the results through
# qemu-user with that tree as their root for the dynamic loader. The files
# add no arithmetic flags: the project's CMakeLists.txt decides those.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${WALK_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${WALK_CROSS_TRIPLE}-g++)

set(WALK_CROSS_SYSROOT /usr/${WALK_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${WALK_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${WALK_CROSS_QEMU} -L ${WALK_CROSS_SYSROOT})
