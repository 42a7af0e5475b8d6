# Cross build with MinGW-w64; included by the per-architecture toolchain files after they set
# LUSEAMLESS_MINGW_TRIPLET, CMAKE_SYSTEM_PROCESSOR and LUSEAMLESS_WINEARCH.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: the win32 one has no std::thread or std::mutex.
foreach(tool C_COMPILER:gcc-posix CXX_COMPILER:g++-posix RC_COMPILER:windres)
  string(REPLACE ":" ";" tool ${tool})
  list(GET tool 0 variable)
  list(GET tool 1 name)
  find_program(LUSEAMLESS_MINGW_${variable} ${LUSEAMLESS_MINGW_TRIPLET}-${name})
  if(NOT LUSEAMLESS_MINGW_${variable})
    message(FATAL_ERROR "${LUSEAMLESS_MINGW_TRIPLET}-${name} not found: the Windows build needs "
      "MinGW-w64 (run scripts/bootstrap as root)")
  endif()
  set(CMAKE_${variable} ${LUSEAMLESS_MINGW_${variable}})
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${LUSEAMLESS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime linked in, so that every binary imports only system libraries.
set(static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${static_runtime}")

# Test programs run under Wine, in a prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh
  --arch ${LUSEAMLESS_WINEARCH} --prefix ${CMAKE_BINARY_DIR}/wine-prefix)
