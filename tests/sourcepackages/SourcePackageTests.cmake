# The choice of a source package's version (cmake/FetchSourcePackage.cmake) against a fake
# archive (fake-apt/ first on PATH): the pinned version while the archive has it; once it is
# gone, the newest version of its upstream series, with a warning, in the notices' words; a stop
# when no version fits or a download is not what was pinned or indexed.
#   cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -P SourcePackageTests.cmake
cmake_minimum_required(VERSION 3.25)
set(fake_apt ${CMAKE_CURRENT_LIST_DIR}/fake-apt)
set_property(GLOBAL PROPERTY failures 0)

function(fail name text)
  message(SEND_ERROR "${name}: ${text}")
  get_property(failures GLOBAL PROPERTY failures)
  math(EXPR failures "${failures} + 1")
  set_property(GLOBAL PROPERTY failures ${failures})
endfunction()

# check_case(name [PINNED version] [ARCHIVE version...] [DAMAGED file] [UNPACKED] [FAILS]
#            [NO_APT] [EXPECT text...] [REJECT text...]): the choice for a pin (default
# 1:5.1.9-0+deb12u1) with the archive holding those versions of fakepkg, one of its files served
# damaged, the pinned version already unpacked in the cache; whether it stops, whether it asked
# apt at all, and texts its output holds and does not hold. A choice that stops unpacks nothing.
function(check_case name)
  cmake_parse_arguments(ARG "UNPACKED;FAILS;NO_APT" "PINNED;DAMAGED" "ARCHIVE;EXPECT;REJECT" ${ARGN})
  get_property(failures_before GLOBAL PROPERTY failures)
  if(NOT ARG_PINNED)
    set(ARG_PINNED 1:5.1.9-0+deb12u1)
  endif()
  set(cache ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${cache})
  file(MAKE_DIRECTORY ${cache})
  if(ARG_UNPACKED)
    string(REGEX REPLACE "^[0-9]+:" "" in_names "${ARG_PINNED}")
    file(WRITE ${cache}/sources/fakepkg-${in_names}/debian/changelog
      "fakepkg (${in_names}) bookworm; urgency=medium\n")
  endif()
  list(TRANSFORM ARG_ARCHIVE PREPEND "fakepkg=")
  string(JOIN " " archive ${ARG_ARCHIVE})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${fake_apt}:$ENV{PATH}"
      "FAKE_ARCHIVE=${archive}" "FAKE_DAMAGED=${ARG_DAMAGED}" "FAKE_LOG=${cache}/apt.log"
      ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DCACHE_DIR=${cache} -DPINNED=${ARG_PINNED}
      -P ${CMAKE_CURRENT_LIST_DIR}/SelectSourcePackage.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(ARG_FAILS AND result EQUAL 0)
    fail(${name} "chose a version where it should stop")
  elseif(NOT ARG_FAILS AND NOT result EQUAL 0)
    fail(${name} "stopped")
  endif()
  # CMake wraps the lines of its messages: texts are compared with every run of white space as
  # one space.
  string(REGEX REPLACE "[ \n]+" " " flat "${output}")
  list(TRANSFORM ARG_EXPECT REPLACE "[ \n]+" " ")
  list(TRANSFORM ARG_REJECT REPLACE "[ \n]+" " ")
  foreach(text IN LISTS ARG_EXPECT)
    string(FIND "${flat}" "${text}" at)
    if(at EQUAL -1)
      fail(${name} "no '${text}' in its output")
    endif()
  endforeach()
  foreach(text IN LISTS ARG_REJECT)
    string(FIND "${flat}" "${text}" at)
    if(NOT at EQUAL -1)
      fail(${name} "'${text}' in its output")
    endif()
  endforeach()
  if(ARG_NO_APT AND EXISTS ${cache}/apt.log)
    file(READ ${cache}/apt.log calls)
    fail(${name} "asked apt:\n${calls}")
  endif()
  file(GLOB unpacked LIST_DIRECTORIES true ${cache}/sources/fakepkg-*)
  if(ARG_FAILS AND unpacked)
    fail(${name} "stopped but left ${unpacked}")
  endif()
  get_property(failures GLOBAL PROPERTY failures)
  if(NOT failures EQUAL failures_before)
    message("${name}: its output was:\n${output}")
  endif()
endfunction()

check_case(PinnedWhileTheArchiveHasIt
  ARCHIVE 1:5.1.9-0+deb12u1 1:5.1.10-0+deb12u1
  EXPECT "version: 1:5.1.9-0+deb12u1" "unpacked: fakepkg (5.1.9-0+deb12u1)"
    "origin: the version pinned and tested" "  fakepkg 1:5.1.9-0+deb12u1\n"
  REJECT "NOT THE PINNED")
check_case(NewestOfTheSeriesOnceThePinIsGone
  ARCHIVE 1:5.1.8-0+deb12u1 1:5.1.11-0+deb12u1 1:5.1.10-0+deb12u1 1:6.0-1 1:5.10.1-1
  EXPECT "version: 1:5.1.11-0+deb12u1" "unpacked: fakepkg (5.1.11-0+deb12u1)"
    "NOT THE PINNED SOURCE PACKAGE: fakepkg 1:5.1.11-0+deb12u1"
    "The Debian archive no longer has fakepkg 1:5.1.9-0+deb12u1"
    "origin: in place of the pinned 1:5.1.9-0+deb12u1, which the Debian archive no longer had"
    "  fakepkg 1:5.1.11-0+deb12u1\n    in place of the pinned 1:5.1.9-0+deb12u1")
check_case(NewestOfTheSeriesWithoutEpoch PINNED 2.10.1-1
  ARCHIVE 2.10.1-1+deb12u1 2.11.0-1
  EXPECT "version: 2.10.1-1+deb12u1" "unpacked: fakepkg (2.10.1-1+deb12u1)"
    "upstream series 2.10")
check_case(NoVersionOfTheSeries FAILS
  ARCHIVE 1:6.0-1 1:5.10.1-1
  EXPECT "no longer has the source package fakepkg 1:5.1.9-0+deb12u1"
    "nor any other version of its upstream series 5.1")
check_case(SubstituteUnlikeTheIndex FAILS
  ARCHIVE 1:5.1.10-0+deb12u1 DAMAGED fakepkg_5.1.10.orig.tar.xz
  EXPECT "Checksum mismatch for fakepkg_5.1.10.orig.tar.xz" "the archive's index has")
check_case(PinnedDownloadUnlikeThePin FAILS
  ARCHIVE 1:5.1.9-0+deb12u1 DAMAGED fakepkg_5.1.9.orig.tar.xz
  EXPECT "Checksum mismatch for fakepkg_5.1.9.orig.tar.xz" ", pinned ")
check_case(UnpackedPinNeedsNoArchive UNPACKED NO_APT
  EXPECT "version: 1:5.1.9-0+deb12u1")

get_property(failures GLOBAL PROPERTY failures)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} checks failed")
endif()
