# TinyXML and FAAD2 for the Windows build and the fuzz build: Debian's source packages (its
# patches applied), fetched and checked by SourcePackages.cmake and compiled as static libraries.
# FAAD2 only when it is the decoder: its sources are not fetched otherwise.
luseamless_source_package(tinyxml)

# tinystr.cpp is empty with the STL strings, which every user of the library must also choose.
add_library(luseamless_tinyxml STATIC ${tinyxml_SOURCE_DIR}/tinyxml.cpp
  ${tinyxml_SOURCE_DIR}/tinyxmlparser.cpp ${tinyxml_SOURCE_DIR}/tinyxmlerror.cpp)
target_compile_definitions(luseamless_tinyxml PUBLIC TIXML_USE_STL)
target_include_directories(luseamless_tinyxml SYSTEM PUBLIC ${tinyxml_SOURCE_DIR})
add_library(LuSeamless::tinyxml ALIAS luseamless_tinyxml)

if(LUSEAMLESS_DECODER STREQUAL "faad2")
  luseamless_source_package(faad2)
  # FAAD2 ships only autotools; its configure results for this platform are the definitions
  # below, its sources the files the pinned version's library is made of.
  file(STRINGS ${faad2_SOURCE_DIR}/configure.ac faad2_init REGEX "^AC_INIT\\(")
  string(REGEX REPLACE "^AC_INIT\\( *\\[?faad2\\]? *, *\\[?([^],)]+).*" "\\1" faad2_version
    "${faad2_init}")
  file(GLOB faad2_sources ${faad2_SOURCE_DIR}/libfaad/*.c)
  if(NOT faad2_sources)
    message(FATAL_ERROR "No sources in ${faad2_SOURCE_DIR}/libfaad: the unpacked faad2 source "
      "package is incomplete; remove ${faad2_SOURCE_DIR} to fetch it again")
  endif()
  add_library(luseamless_faad STATIC ${faad2_sources})
  target_include_directories(luseamless_faad SYSTEM PUBLIC ${faad2_SOURCE_DIR}/include)
  target_include_directories(luseamless_faad PRIVATE ${faad2_SOURCE_DIR}/libfaad)
  target_compile_definitions(luseamless_faad PRIVATE STDC_HEADERS HAVE_STDINT_H HAVE_INTTYPES_H
    HAVE_STRING_H HAVE_STDLIB_H HAVE_LRINTF APPLY_DRC PACKAGE_VERSION="${faad2_version}")
  target_compile_options(luseamless_faad PRIVATE -Wno-stringop-overflow)
  if(WIN32)
    # FAAD2's header marks its functions for export from a DLL; without these directives the
    # decoder library exports only its own three entry points.
    add_custom_command(TARGET luseamless_faad POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.drectve $<TARGET_FILE:luseamless_faad>)
  endif()
  add_library(LuSeamless::faad ALIAS luseamless_faad)
endif()
