# libavcodec's AAC decoder alone, static, from Debian's ffmpeg source package: no programs,
# formats, devices, network or GPL parts, and the same configure line on every target but for the
# target's own flags, so that every build decodes to the same floats. Built at build time into a
# cache folder named for its configure line (under LUSEAMLESS_CACHE_DIR, shared by the trees that
# need the same build); the target LuSeamless::avcodec links it.
include(ExternalProject)

find_program(LUSEAMLESS_NASM nasm)
if(NOT LUSEAMLESS_NASM)
  message(FATAL_ERROR "nasm not found: libavcodec's x86 SIMD is assembled with it "
    "(run scripts/bootstrap as root)")
endif()
luseamless_source_package(ffmpeg)

# Hard-coded tables: computed at run time, a few sine-window entries would differ by one ulp
# between MinGW's and glibc's maths, and with them the decoded floats.
set(avcodec_flags --disable-everything --enable-decoder=aac --enable-parser=aac
  --disable-programs --disable-doc --disable-network --disable-avdevice --disable-avformat
  --disable-swscale --disable-swresample --disable-postproc --disable-avfilter --enable-static
  --disable-shared --disable-autodetect --disable-debug --enable-hardcoded-tables
  --x86asmexe=${LUSEAMLESS_NASM} --cc=${CMAKE_C_COMPILER} --cxx=${CMAKE_CXX_COMPILER})
set(avcodec_cflags "")
set(avcodec_ldflags "")
if(WIN32)
  # Threads are not detected with autodetection off; the posix-model compilers are named above,
  # as the cross prefix alone would pick the win32 model.
  list(APPEND avcodec_flags --enable-cross-compile --target-os=mingw32
    --cross-prefix=${LUSEAMLESS_MINGW_TRIPLET}- --enable-w32threads)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86")
    # SSE arithmetic, as the rest of the 32-bit build: x87 would round differently.
    list(APPEND avcodec_flags --arch=x86)
    set(avcodec_cflags "-msse2 -mfpmath=sse")
  else()
    list(APPEND avcodec_flags --arch=x86_64)
  endif()
  set(avcodec_system_libraries bcrypt)
else()
  list(APPEND avcodec_flags --enable-pthreads --enable-pic)
  set(avcodec_system_libraries m Threads::Threads)
  find_package(Threads REQUIRED)
endif()
# The fuzz targets' decoder needs its memory accesses checked; the sanitized native presets test
# our code and share the plain build.
if(LUSEAMLESS_FUZZ)
  set(avcodec_cflags "${avcodec_cflags} -fsanitize=address -fno-omit-frame-pointer")
  set(avcodec_ldflags "-fsanitize=address")
endif()
string(STRIP "${avcodec_cflags}" avcodec_cflags)
if(avcodec_cflags)
  list(APPEND avcodec_flags "--extra-cflags=${avcodec_cflags}")
endif()
if(avcodec_ldflags)
  list(APPEND avcodec_flags "--extra-ldflags=${avcodec_ldflags}")
endif()

string(SHA256 avcodec_key "${ffmpeg_VERSION};${CMAKE_C_COMPILER_VERSION};${avcodec_flags}")
string(SUBSTRING ${avcodec_key} 0 16 avcodec_key)
set(avcodec_cache ${LUSEAMLESS_CACHE_DIR}/libavcodec/${avcodec_key})
set(avcodec_install ${avcodec_cache}/install)
set(avcodec_settings ${CMAKE_BINARY_DIR}/libavcodec/settings.cmake)
file(CONFIGURE OUTPUT ${avcodec_settings} CONTENT [[
set(source_dir "@ffmpeg_SOURCE_DIR@")
set(cache_dir "@avcodec_cache@")
set(configure_flags "@avcodec_flags@")
]] @ONLY)

set(avcodec_archives ${avcodec_install}/lib/libavcodec.a ${avcodec_install}/lib/libavutil.a)
ExternalProject_Add(libavcodec_build
  PREFIX ${CMAKE_BINARY_DIR}/libavcodec
  SOURCE_DIR ${ffmpeg_SOURCE_DIR}
  DOWNLOAD_COMMAND ""
  CONFIGURE_COMMAND ""
  BUILD_COMMAND ${CMAKE_COMMAND} -DSETTINGS=${avcodec_settings}
    -P ${CMAKE_CURRENT_LIST_DIR}/BuildLibavcodec.cmake
  INSTALL_COMMAND ""
  # Runs at every build, finding the cached libraries in a few milliseconds: the cache may have
  # been filled, or removed, by another tree.
  BUILD_ALWAYS TRUE
  BUILD_BYPRODUCTS ${avcodec_archives})

file(MAKE_DIRECTORY ${avcodec_install}/include)
add_library(luseamless_avcodec INTERFACE)
target_include_directories(luseamless_avcodec SYSTEM INTERFACE ${avcodec_install}/include)
target_link_libraries(luseamless_avcodec INTERFACE ${avcodec_archives}
  ${avcodec_system_libraries})
add_dependencies(luseamless_avcodec libavcodec_build)
add_library(LuSeamless::avcodec ALIAS luseamless_avcodec)

# What the decoder library names itself after: libavcodec's own version and the package's.
foreach(part MAJOR MINOR MICRO)
  file(STRINGS ${ffmpeg_SOURCE_DIR}/libavcodec/version_major.h line
    REGEX "#define LIBAVCODEC_VERSION_${part} ")
  if(NOT line)
    file(STRINGS ${ffmpeg_SOURCE_DIR}/libavcodec/version.h line
      REGEX "#define LIBAVCODEC_VERSION_${part} ")
  endif()
  if(NOT line MATCHES "([0-9]+)[ \t]*$")
    message(FATAL_ERROR "No LIBAVCODEC_VERSION_${part} in ${ffmpeg_SOURCE_DIR}/libavcodec")
  endif()
  set(avcodec_version_${part} ${CMAKE_MATCH_1})
endforeach()
set(LUSEAMLESS_AVCODEC_VERSION
  "${avcodec_version_MAJOR}.${avcodec_version_MINOR}.${avcodec_version_MICRO}")
# The upstream version: the Debian one without its epoch and revision.
string(REGEX REPLACE "^[0-9]+:|-[^-]*$" "" LUSEAMLESS_FFMPEG_VERSION "${ffmpeg_VERSION}")
