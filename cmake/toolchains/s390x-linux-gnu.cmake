# Cross build for 64-bit IBM Z Linux (s390x), a big-endian processor, with
# Debian's g++-s390x-linux-gnu; CTest runs the results through qemu-user.
#
#   cmake --preset s390x
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(WALK_CROSS_TRIPLE s390x-linux-gnu)
set(WALK_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
