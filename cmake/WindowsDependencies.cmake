# TinyXML and FAAD2 for the Windows build: Debian's source packages (its patches applied),
# fetched once into the build tree at configure time and compiled as static libraries. The
# deb-src list that `apt-get source` needs is set up by scripts/bootstrap.
set(third_party_dir ${CMAKE_BINARY_DIR}/third-party)

# Unpacks the source package into ${third_party_dir}/<package> unless it is already there, and
# sets <package>_SOURCE_DIR. The package is unpacked beside and moved into place whole, so an
# interrupted fetch leaves nothing that looks complete.
function(luseamless_fetch_source package)
  set(source_dir ${third_party_dir}/${package})
  if(NOT EXISTS ${source_dir})
    set(fetch_dir ${third_party_dir}/fetch-${package})
    file(REMOVE_RECURSE ${fetch_dir})
    file(MAKE_DIRECTORY ${fetch_dir})
    message(STATUS "Fetching the Debian source package ${package}")
    # Run as root, apt downloads unsandboxed here and says so on stderr; shown only on failure.
    execute_process(COMMAND apt-get source -q ${package} WORKING_DIRECTORY ${fetch_dir}
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    file(GLOB unpacked LIST_DIRECTORIES true ${fetch_dir}/${package}-*)
    list(LENGTH unpacked count)
    if(NOT result EQUAL 0 OR NOT count EQUAL 1)
      message(FATAL_ERROR "apt-get source ${package} failed (is the deb-src list of "
        "scripts/bootstrap in place?):\n${output}")
    endif()
    file(RENAME ${unpacked} ${source_dir})
    file(REMOVE_RECURSE ${fetch_dir})
  endif()
  set(${package}_SOURCE_DIR ${source_dir} PARENT_SCOPE)
endfunction()

luseamless_fetch_source(tinyxml)
luseamless_fetch_source(faad2)

# tinystr.cpp is empty with the STL strings, which every user of the library must also choose.
add_library(luseamless_tinyxml STATIC ${tinyxml_SOURCE_DIR}/tinyxml.cpp
  ${tinyxml_SOURCE_DIR}/tinyxmlparser.cpp ${tinyxml_SOURCE_DIR}/tinyxmlerror.cpp)
target_compile_definitions(luseamless_tinyxml PUBLIC TIXML_USE_STL)
target_include_directories(luseamless_tinyxml SYSTEM PUBLIC ${tinyxml_SOURCE_DIR})
add_library(LuSeamless::tinyxml ALIAS luseamless_tinyxml)

# FAAD2 ships only autotools; its configure results for this platform are the definitions below.
file(STRINGS ${faad2_SOURCE_DIR}/configure.ac faad2_init REGEX "^AC_INIT\\(")
string(REGEX REPLACE "^AC_INIT\\( *\\[?faad2\\]? *, *\\[?([^],)]+).*" "\\1" faad2_version
  "${faad2_init}")
file(GLOB faad2_sources ${faad2_SOURCE_DIR}/libfaad/*.c)
add_library(luseamless_faad STATIC ${faad2_sources})
target_include_directories(luseamless_faad SYSTEM PUBLIC ${faad2_SOURCE_DIR}/include)
target_include_directories(luseamless_faad PRIVATE ${faad2_SOURCE_DIR}/libfaad)
target_compile_definitions(luseamless_faad PRIVATE STDC_HEADERS HAVE_STDINT_H HAVE_INTTYPES_H
  HAVE_STRING_H HAVE_STDLIB_H HAVE_LRINTF APPLY_DRC PACKAGE_VERSION="${faad2_version}")
target_compile_options(luseamless_faad PRIVATE -Wno-stringop-overflow)
add_library(LuSeamless::faad ALIAS luseamless_faad)
