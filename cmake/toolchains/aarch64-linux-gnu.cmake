# Cross build for 64-bit ARM Linux (a phone's processor) with Debian's cross toolchain; the dependencies are
# Debian's arm64 packages installed beside the native ones through multiarch (scripts/setup --arm64).
# Test executables run under qemu-user, which CTest and test discovery call through the emulator below.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZILVO_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${ZILVO_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZILVO_TRIPLET}-g++)

# Libraries and headers of the target only; programs (python3 for the resources) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZILVO_TRIPLET} /usr/lib/${ZILVO_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZILVO_TRIPLET})

# pkg-config must read the arm64 packages' .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ZILVO_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The multiarch root: the arm64 packages link against its C library (libc6:arm64), and two C libraries in one
# process (the cross toolchain's and the multiarch one) hang the first thread that starts.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/)

# Only the core and its unit tests: the desktop game, the services, benchmarks, fuzz targets and the JVM
# harness are the build machine's.
set(ZILVO_CORE_ONLY ON CACHE BOOL "Build only the core library and its unit tests" FORCE)
