# 32-bit Raspberry Pi OS and Debian armhf (ARMv7 with hardware floating
# point: Raspberry Pi 2 and later in 32-bit mode).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(cross_triplet arm-linux-gnueabihf)
set(cross_debian_architecture armhf)
set(cross_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# GCC notes at every std::vector of pairs that GCC 7.1 changed how such
# arguments are passed on ARM; everything here is built by one compiler, so
# the note says nothing about this build.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")
