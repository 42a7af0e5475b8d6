# luseamless_source_package(package): a Debian source package at the version pinned in
# luseamless_source_pins (SourcePackages.cmake), unpacked into ${LUSEAMLESS_CACHE_DIR}/sources.
#
# The pinned version is the one tested, and its files are checked against the SHA-256 sums
# pinned with it. Debian's archive keeps only the current version of a package, so a pin goes
# stale the day a security update replaces it: the build then takes the archive's current version
# of the same upstream series (5.1 for 5.1.9), checks every file of it against the SHA-256 sums
# of the archive's signed source index (the ones apt verified the download with), and says so in
# a warning. No other version is ever taken.
#
# Sets <package>_SOURCE_DIR, <package>_VERSION (the Debian version built) and
# <package>_PINNED_VERSION, and appends "package|version|pinned version" to the global property
# LUSEAMLESS_SOURCE_PACKAGES, which the notices list. Usable in script mode (cmake -P), as its test
# does with stand-ins for apt on PATH.

foreach(tool apt-get apt-cache dpkg dpkg-source)
  string(MAKE_C_IDENTIFIER ${tool} tool_id)
  find_program(LUSEAMLESS_${tool_id} ${tool})
  if(NOT LUSEAMLESS_${tool_id})
    message(FATAL_ERROR "${tool} not found: this build fetches Debian source packages with it "
      "(run scripts/bootstrap as root)")
  endif()
endforeach()

# The upstream version without epoch and Debian revision, and its series: its first two numbers.
function(luseamless_upstream_series version out)
  string(REGEX REPLACE "^[0-9]+:|-[^-]*$" "" upstream "${version}")
  string(REGEX MATCH "^[0-9]+(\\.[0-9]+)?" series "${upstream}")
  set(${out} "${series}" PARENT_SCOPE)
endfunction()

# The versions of the source package in apt's index, as "version|file=sha256|..." records.
function(luseamless_archive_records package out)
  execute_process(COMMAND ${LUSEAMLESS_apt_cache} showsrc --only-source ${package}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "apt-cache showsrc ${package} failed:\n${errors}")
  endif()
  # Fields that are not read here may hold what a list takes for separators or brackets.
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "[" "(" output "${output}")
  string(REPLACE "]" ")" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(records "")
  set(record "")
  set(in_sums FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^Package: ")
      if(record)
        list(APPEND records "${record}")
      endif()
      set(record "")
      set(in_sums FALSE)
    elseif(line MATCHES "^Version: ([^ ]+)")
      set(record "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^Checksums-Sha256:")
      set(in_sums TRUE)
    elseif(in_sums AND line MATCHES "^ ([0-9a-f]+) [0-9]+ ([^ ]+)")
      string(APPEND record "|${CMAKE_MATCH_2}=${CMAKE_MATCH_1}")
    elseif(NOT line MATCHES "^ ")
      set(in_sums FALSE)
    endif()
  endforeach()
  if(record)
    list(APPEND records "${record}")
  endif()
  list(REMOVE_DUPLICATES records)
  set(${out} "${records}" PARENT_SCOPE)
endfunction()

# Downloads package=version with apt, checks each named file against its SHA-256 sum (the pinned
# ones, or the index's: source names them in the messages) and unpacks it to source_dir. The
# package is unpacked beside and moved into place whole, so an interrupted fetch leaves nothing
# that looks complete.
function(luseamless_fetch_source package version files source source_dir)
  set(fetch_dir ${LUSEAMLESS_CACHE_DIR}/sources/fetch-${package})
  file(REMOVE_RECURSE ${fetch_dir})
  file(MAKE_DIRECTORY ${fetch_dir})
  message(STATUS "Fetching the Debian source package ${package} ${version}")
  # Run as root, apt downloads unsandboxed here and says so on stderr; shown only on failure.
  execute_process(COMMAND ${LUSEAMLESS_apt_get} source -q --download-only ${package}=${version}
    WORKING_DIRECTORY ${fetch_dir} RESULT_VARIABLE result OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "apt-get source ${package}=${version} failed. Is the deb-src list of "
      "scripts/bootstrap in place?\n${output}")
  endif()
  set(dsc "")
  foreach(entry IN LISTS files)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 file)
    list(GET entry 1 expected)
    if(NOT EXISTS ${fetch_dir}/${file})
      message(FATAL_ERROR "apt-get source ${package}=${version} did not fetch ${file}")
    endif()
    file(SHA256 ${fetch_dir}/${file} actual)
    if(NOT actual STREQUAL expected)
      message(FATAL_ERROR "Checksum mismatch for ${file} of the source package ${package}: "
        "SHA-256 ${actual}, ${source} ${expected}. The download is not that source; nothing "
        "was unpacked.")
    endif()
    if(file MATCHES "\\.dsc$")
      set(dsc ${file})
    endif()
  endforeach()
  if(NOT dsc)
    message(FATAL_ERROR "No .dsc among the files of ${package} ${version}: ${files}")
  endif()
  # dpkg-source checks the files the checked .dsc names.
  execute_process(COMMAND ${LUSEAMLESS_dpkg_source} -x ${dsc} unpacked
    WORKING_DIRECTORY ${fetch_dir} RESULT_VARIABLE result OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-source could not unpack ${dsc}:\n${output}")
  endif()
  file(RENAME ${fetch_dir}/unpacked ${source_dir})
  file(REMOVE_RECURSE ${fetch_dir})
endfunction()

# The highest version among the records whose upstream series is series; empty when none is.
function(luseamless_newest_of_series records series out_version out_files)
  set(best "")
  set(best_files "")
  foreach(record IN LISTS records)
    string(REPLACE "|" ";" fields "${record}")
    list(POP_FRONT fields version)
    luseamless_upstream_series("${version}" record_series)
    if(NOT record_series STREQUAL series)
      continue()
    endif()
    if(best)
      execute_process(COMMAND ${LUSEAMLESS_dpkg} --compare-versions ${version} gt ${best}
        RESULT_VARIABLE newer)
      if(NOT newer EQUAL 0)
        continue()
      endif()
    endif()
    set(best "${version}")
    set(best_files "${fields}")
  endforeach()
  set(${out_version} "${best}" PARENT_SCOPE)
  set(${out_files} "${best_files}" PARENT_SCOPE)
endfunction()

function(luseamless_source_package package)
  set(pin "")
  foreach(line IN LISTS luseamless_source_pins)
    if(line MATCHES "^${package}\\|")
      string(REPLACE "|" ";" pin "${line}")
    endif()
  endforeach()
  if(NOT pin)
    message(FATAL_ERROR "No pinned version of the source package ${package} in "
      "cmake/SourcePackages.cmake")
  endif()
  list(POP_FRONT pin name pinned)
  set(sources ${LUSEAMLESS_CACHE_DIR}/sources)
  file(MAKE_DIRECTORY ${sources})
  file(LOCK ${sources}/${package}.lock GUARD FUNCTION TIMEOUT 1800)

  # An unpacked pinned version needs no archive.
  set(version ${pinned})
  string(REGEX REPLACE "^[0-9]+:" "" version_in_names "${version}")
  set(source_dir ${sources}/${package}-${version_in_names})
  if(NOT EXISTS ${source_dir})
    luseamless_archive_records(${package} records)
    set(archive_versions "")
    foreach(record IN LISTS records)
      string(REGEX REPLACE "\\|.*" "" record_version "${record}")
      list(APPEND archive_versions "${record_version}")
    endforeach()
    if(pinned IN_LIST archive_versions)
      luseamless_fetch_source(${package} ${pinned} "${pin}" "pinned" ${source_dir})
    else()
      luseamless_upstream_series("${pinned}" series)
      luseamless_newest_of_series("${records}" "${series}" version files)
      if(NOT version)
        message(FATAL_ERROR "The Debian archive no longer has the source package ${package} "
          "${pinned} (pinned in cmake/SourcePackages.cmake), nor any other version of its "
          "upstream series ${series}; apt knows: ${archive_versions}. Is the deb-src list of "
          "scripts/bootstrap in place and apt-get update done? Otherwise pin a tested version.")
      endif()
      string(REGEX REPLACE "^[0-9]+:" "" version_in_names "${version}")
      set(source_dir ${sources}/${package}-${version_in_names})
      message(WARNING "\n"
        "  ******** NOT THE PINNED SOURCE PACKAGE: ${package} ${version} ********\n"
        "  The Debian archive no longer has ${package} ${pinned}, the version pinned and tested "
        "in cmake/SourcePackages.cmake. This build uses the archive's current version of its "
        "upstream series ${series}, ${version}, whose files are checked against the SHA-256 "
        "sums of the archive's signed source index instead of the pinned ones. The decoder "
        "library's version resource and the shipped notices name ${version}. Test it and pin "
        "it.\n")
      if(NOT EXISTS ${source_dir})
        luseamless_fetch_source(${package} ${version} "${files}" "the archive's index has"
          ${source_dir})
      endif()
    endif()
  endif()
  set(${package}_SOURCE_DIR ${source_dir} PARENT_SCOPE)
  set(${package}_VERSION ${version} PARENT_SCOPE)
  set(${package}_PINNED_VERSION ${pinned} PARENT_SCOPE)
  set_property(GLOBAL APPEND PROPERTY LUSEAMLESS_SOURCE_PACKAGES "${package}|${version}|${pinned}")
endfunction()
