# 64-bit Raspberry Pi OS and Debian arm64 (Raspberry Pi 3, 4, 5, Zero 2 W).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(cross_triplet aarch64-linux-gnu)
set(cross_debian_architecture arm64)
set(cross_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
