# Debian source packages compiled by this build: each fetched at one version with `apt-get
# source`, its files checked against the SHA-256 sums below before it is unpacked (dpkg-source
# then checks the remaining files against the checked .dsc). The deb-src list that `apt-get
# source` needs is set up by scripts/bootstrap. A new version is a new line here.
#   package  version  file=sha256...
set(luseamless_source_pins
  "tinyxml|2.6.2-6+deb12u1|tinyxml_2.6.2-6+deb12u1.dsc=1f1500f6ff3c627327ebe3fffa702ab3ccc0cd8af0b2cd046bad5cde5f538f5f|tinyxml_2.6.2.orig.tar.gz=15bdfdcec58a7da30adc87ac2b078e4417dbe5392f3afb719f9ba6d062645593"
  "faad2|2.10.1-1|faad2_2.10.1-1.dsc=be4bbb80a523da5f6ce1e5a0646ebd924ec6dda24d0aa161b3c218c58e7e3eaf|faad2_2.10.1.orig.tar.gz=4c16c71295ca0cbf7c3dfe98eb11d8fa8d0ac3042e41604cfd6cc11a408cf264"
  "ffmpeg|7:5.1.9-0+deb12u1|ffmpeg_5.1.9-0+deb12u1.dsc=055f82fca9a92f1d47216be2c2488d09373c7ca154806fbc36b0127c191d5104|ffmpeg_5.1.9.orig.tar.xz=d9b593bb2ba93d4b50f74177e0cdcd41747e708596367deed0c30348a71dd176")

# Sources are shared by every build tree that names the same cache folder (the presets name one
# under build/), and only ever read once unpacked.
set(LUSEAMLESS_CACHE_DIR ${CMAKE_BINARY_DIR}/cache CACHE PATH
  "Folder of the fetched source packages and the built libavcodec, shared between build trees")

foreach(tool apt-get dpkg-source)
  string(MAKE_C_IDENTIFIER ${tool} tool_id)
  find_program(LUSEAMLESS_${tool_id} ${tool})
  if(NOT LUSEAMLESS_${tool_id})
    message(FATAL_ERROR "${tool} not found: this build fetches Debian source packages with it "
      "(run scripts/bootstrap as root)")
  endif()
endforeach()

# Unpacks the pinned source package into the cache unless it is already there, and sets
# <package>_SOURCE_DIR and <package>_VERSION (the Debian version). The package is unpacked
# beside and moved into place whole, so an interrupted fetch leaves nothing that looks complete.
function(luseamless_source_package package)
  set(pin "")
  foreach(line IN LISTS luseamless_source_pins)
    if(line MATCHES "^${package}\\|")
      string(REPLACE "|" ";" pin "${line}")
    endif()
  endforeach()
  if(NOT pin)
    message(FATAL_ERROR "No pinned version of the source package ${package} in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
  endif()
  list(POP_FRONT pin name version)
  string(REGEX REPLACE "^[0-9]+:" "" version_in_names "${version}")
  set(sources ${LUSEAMLESS_CACHE_DIR}/sources)
  set(source_dir ${sources}/${package}-${version_in_names})
  file(MAKE_DIRECTORY ${sources})
  file(LOCK ${sources}/${package}.lock GUARD FUNCTION TIMEOUT 1800)
  if(NOT EXISTS ${source_dir})
    set(fetch_dir ${sources}/fetch-${package})
    file(REMOVE_RECURSE ${fetch_dir})
    file(MAKE_DIRECTORY ${fetch_dir})
    message(STATUS "Fetching the Debian source package ${package} ${version}")
    # Run as root, apt downloads unsandboxed here and says so on stderr; shown only on failure.
    execute_process(COMMAND ${LUSEAMLESS_apt_get} source -q --download-only ${package}=${version}
      WORKING_DIRECTORY ${fetch_dir} RESULT_VARIABLE result OUTPUT_VARIABLE output
      ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "apt-get source ${package}=${version} failed. Is the deb-src list of "
        "scripts/bootstrap in place, and does the archive still hold this version? A new "
        "version needs a new pin in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}.\n${output}")
    endif()
    set(dsc "")
    foreach(entry IN LISTS pin)
      string(REPLACE "=" ";" entry "${entry}")
      list(GET entry 0 file)
      list(GET entry 1 expected)
      if(NOT EXISTS ${fetch_dir}/${file})
        message(FATAL_ERROR "apt-get source ${package}=${version} did not fetch ${file}")
      endif()
      file(SHA256 ${fetch_dir}/${file} actual)
      if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "Checksum mismatch for ${file} of the source package ${package}: "
          "SHA-256 ${actual}, pinned ${expected}. The download is not the pinned source; "
          "nothing was unpacked.")
      endif()
      if(file MATCHES "\\.dsc$")
        set(dsc ${file})
      endif()
    endforeach()
    execute_process(COMMAND ${LUSEAMLESS_dpkg_source} -x ${dsc} unpacked
      WORKING_DIRECTORY ${fetch_dir} RESULT_VARIABLE result OUTPUT_VARIABLE output
      ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-source could not unpack ${dsc}:\n${output}")
    endif()
    file(RENAME ${fetch_dir}/unpacked ${source_dir})
    file(REMOVE_RECURSE ${fetch_dir})
  endif()
  set(${package}_SOURCE_DIR ${source_dir} PARENT_SCOPE)
  set(${package}_VERSION ${version} PARENT_SCOPE)
endfunction()
