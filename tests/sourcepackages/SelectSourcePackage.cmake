# Runs the choice of cmake/FetchSourcePackage.cmake for the package fakepkg pinned at PINNED
# (the pinned sums those of the files fake-apt/apt-get serves), with its cache in CACHE_DIR, and
# prints what it chose and what the notices say of it.
#   cmake -DSOURCE_DIR=<repo> -DCACHE_DIR=<folder> -DPINNED=<version> -P SelectSourcePackage.cmake
cmake_minimum_required(VERSION 3.25)
string(REGEX REPLACE "^[0-9]+:" "" pinned_in_names "${PINNED}")
string(REGEX REPLACE "-[^-]*$" "" upstream "${pinned_in_names}")
set(pin "fakepkg|${PINNED}")
foreach(file fakepkg_${pinned_in_names}.dsc fakepkg_${upstream}.orig.tar.xz)
  string(SHA256 sum "${file}\n")
  string(APPEND pin "|${file}=${sum}")
endforeach()
set(luseamless_source_pins "${pin}")
set(LUSEAMLESS_CACHE_DIR ${CACHE_DIR})
include(${SOURCE_DIR}/cmake/FetchSourcePackage.cmake)
include(${SOURCE_DIR}/cmake/SourcePackageNotices.cmake)

luseamless_source_package(fakepkg)
file(READ ${fakepkg_SOURCE_DIR}/debian/changelog changelog)
luseamless_source_origin(fakepkg ${fakepkg_VERSION} ${fakepkg_PINNED_VERSION} origin)
luseamless_source_packages_section(section)
message("version: ${fakepkg_VERSION}\nunpacked: ${changelog}origin: ${origin}\n${section}")
