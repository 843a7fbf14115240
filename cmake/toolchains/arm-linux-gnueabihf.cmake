# Cross build for 32-bit ARM Linux, hard-float ABI (Debian's armhf), with
# g++-arm-linux-gnueabihf; CTest runs the results through qemu-user. long
# double there is double, so the walk takes the integer-only arithmetic,
# and size_t is 32 bits.
#
#   cmake --preset armhf
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(WALK_CROSS_TRIPLE arm-linux-gnueabihf)
set(WALK_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
