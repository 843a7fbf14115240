# Cross build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu, at the
# compiler's own default flags; CTest runs the results through qemu-user.
# (The project's CMakeLists.txt, not this file, decides how doubles are
# evaluated there.)
#
#   cmake --preset i686
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WALK_CROSS_TRIPLE i686-linux-gnu)
set(WALK_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)

# Every program is linked statically: under qemu-i386 (Debian's 7.2) a
# dynamically linked 32-bit program hangs in the start of its first thread,
# before the thread exists, where a statically linked one runs (walk itself
# is linked statically anyway; the tests walk on a second thread too).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
