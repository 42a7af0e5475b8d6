# Configures, builds and installs libavcodec into a cache folder named for its configure line,
# unless a finished build is already there: build trees that need the same libraries share one.
#   cmake -DSETTINGS=<file setting source_dir, cache_dir, configure_flags> -P this
# Runs as many jobs as the calling make (its -j), or CMAKE_BUILD_PARALLEL_LEVEL, or the
# processors.
include(${SETTINGS})
include(ProcessorCount)

if("$ENV{MAKEFLAGS}" MATCHES "(^| )-?j([0-9]+)")
  set(jobs ${CMAKE_MATCH_2})
elseif("$ENV{CMAKE_BUILD_PARALLEL_LEVEL}" MATCHES "^[0-9]+$")
  set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
else()
  ProcessorCount(jobs)
endif()
if(NOT jobs GREATER 0)
  set(jobs 1)
endif()

file(MAKE_DIRECTORY ${cache_dir})
file(LOCK ${cache_dir}.lock TIMEOUT 3600)
if(EXISTS ${cache_dir}/done)
  return()
endif()

set(build_dir ${cache_dir}/build)
file(REMOVE_RECURSE ${build_dir} ${cache_dir}/install)
file(MAKE_DIRECTORY ${build_dir})
message(STATUS "libavcodec: configuring (about 10 s natively, 40 s for Windows) in ${build_dir}")
execute_process(COMMAND ${source_dir}/configure --prefix=${cache_dir}/install ${configure_flags}
  WORKING_DIRECTORY ${build_dir} RESULT_VARIABLE result OUTPUT_FILE ${build_dir}/configure.out
  ERROR_FILE ${build_dir}/configure.out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "libavcodec's configure failed; see ${build_dir}/configure.out and "
    "${build_dir}/ffbuild/config.log")
endif()
message(STATUS "libavcodec: building with ${jobs} jobs")
# A make of its own: the calling make's job server is not passed down to this script.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
  make -j${jobs} install WORKING_DIRECTORY ${build_dir}
  RESULT_VARIABLE result OUTPUT_FILE ${build_dir}/make.out ERROR_FILE ${build_dir}/make.out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Building libavcodec failed; see ${build_dir}/make.out")
endif()
file(REMOVE_RECURSE ${build_dir})
file(WRITE ${cache_dir}/done "${configure_flags}\n")
