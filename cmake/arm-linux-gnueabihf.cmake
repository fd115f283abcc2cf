# 32-bit Raspberry Pi OS and Debian armhf (ARMv7 with hardware floating
# point: Raspberry Pi 2 and later in 32-bit mode).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(cross_triplet arm-linux-gnueabihf)
set(cross_debian_architecture armhf)
set(cross_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
