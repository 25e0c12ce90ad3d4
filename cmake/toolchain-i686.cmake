# Cross toolchain for i686 Windows: Debian's g++-mingw-w64-i686-posix.
# The -posix variants use winpthreads, which std::thread and friends need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(triplet i686-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)
set(CMAKE_OBJDUMP ${triplet}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the test executables through the 32-bit Wine loader (under qemu's
# i386 emulator on a kernel without 32-bit support; scripts/deps.sh sets that
# up), in a 32-bit prefix that scripts/test.sh makes.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
