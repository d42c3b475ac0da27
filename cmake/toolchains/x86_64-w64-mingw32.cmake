# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the
# compiler with POSIX threads, which std::thread needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MORV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MORV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MORV_MINGW_TRIPLE}-windres)

# Libraries and headers come from the Windows sysroot only; programs (build tools) from this
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MORV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own run-time (libstdc++, libgcc, winpthread) is linked in, so that no DLL of the
# compiler's has to lie beside the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
