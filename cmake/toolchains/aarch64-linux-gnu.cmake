# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu;
# CTest runs the results through qemu-user (linux-gnu-cross.cmake).
#
#   cmake --preset aarch64    (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(WALK_CROSS_TRIPLE aarch64-linux-gnu)
set(WALK_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
