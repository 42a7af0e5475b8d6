# Third-party libraries. TinyXML: Debian's package natively; for Windows, and for the fuzz build
# whose sanitizers must see into it, its Debian source package compiled here. The decoder library
# is built on libavcodec (from Debian's ffmpeg source package, for every target) or, with
# LUSEAMLESS_DECODER=faad2, on FAAD2; natively the FAAD2 library is also built beside it for its
# contract tests and the benchmarks, on Debian's package.
set(LUSEAMLESS_DECODER libavcodec CACHE STRING "Decoder under rbdec: libavcodec or faad2")
set_property(CACHE LUSEAMLESS_DECODER PROPERTY STRINGS libavcodec faad2)
if(NOT LUSEAMLESS_DECODER MATCHES "^(libavcodec|faad2)$")
  message(FATAL_ERROR "LUSEAMLESS_DECODER is '${LUSEAMLESS_DECODER}': use libavcodec or faad2")
endif()

include(SourcePackages)
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
endif()
if(WIN32 OR LUSEAMLESS_FUZZ)
  include(WindowsDependencies)
else()
  pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
  add_library(LuSeamless::tinyxml ALIAS PkgConfig::TINYXML)
  if(LUSEAMLESS_DECODER STREQUAL "faad2" OR LUSEAMLESS_TESTS OR LUSEAMLESS_BENCH)
    pkg_check_modules(FAAD2 REQUIRED IMPORTED_TARGET faad2)
    add_library(LuSeamless::faad ALIAS PkgConfig::FAAD2)
  endif()
endif()
if(LUSEAMLESS_DECODER STREQUAL "libavcodec")
  include(Libavcodec)
endif()
