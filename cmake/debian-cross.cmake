# A Debian cross build for a Linux board: Debian's cross compilers
# (crossbuild-essential-ARCH) and the board's libraries installed beside the
# host's as multiarch packages (libmosquitto-dev:ARCH ...), so the headers
# are the shared /usr/include with /usr/include/TRIPLET, and the libraries,
# their pkg-config files and CMake packages are under /usr/lib/TRIPLET, which
# CMake searches first for the compiler's library architecture. No root path
# of its own: there is none, and the header-only libraries are the host's.
# Set before including: cross_triplet, cross_debian_architecture, cross_qemu.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${cross_triplet})

# The board's .pc files only: the host's would link amd64 libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${cross_triplet}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Tests run under qemu-user with the board's multiarch C library
# (libc6:ARCH, installed with the -dev packages): its loader is the
# /lib/ld-linux-*.so the binaries ask for, so no -L prefix is needed.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${cross_qemu})

# cpack -G DEB labels the package for the board, not for the build machine.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${cross_debian_architecture})
