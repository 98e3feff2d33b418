# The deliverable: the 32-bit plug-in DLL the host loads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Doubles in SSE2 registers, as on x86_64: x87's 80-bit intermediates make
# the same date arithmetic give other values in the 32-bit DLL than in every
# other build. Every processor the host's Windows versions run on has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# The 32-bit programs, the deliverable included, run under wine's 32-bit
# loader (Debian's wine32:i386) in the same prefix as the 64-bit ones.
find_program(QUENDRIX_WINE NAMES wine PATHS /usr/lib/wine /usr/bin NO_DEFAULT_PATH)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENDRIX_WINE})
