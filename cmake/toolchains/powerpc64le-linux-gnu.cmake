# Cross build for 64-bit little-endian POWER Linux (Debian's ppc64el) with
# g++-powerpc64le-linux-gnu; CTest runs the results through qemu-user.
# long double there is IBM's pair of doubles (106 bits, not IEEE), so the
# walk takes the integer-only arithmetic.
#
#   cmake --preset ppc64el
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(WALK_CROSS_TRIPLE powerpc64le-linux-gnu)
set(WALK_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
