# Cross build for 64-bit RISC-V Linux with Debian's g++-riscv64-linux-gnu;
# CTest runs the results through qemu-user. long double there is IEEE
# binary128 (113-bit significand, done in software), so the walk takes the
# integer-only arithmetic.
#
#   cmake --preset riscv64
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(WALK_CROSS_TRIPLE riscv64-linux-gnu)
set(WALK_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
