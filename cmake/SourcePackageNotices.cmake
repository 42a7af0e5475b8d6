# What the shipped files say about the Debian source packages compiled into them: the version
# each was built from and whether it is the pinned one (FetchSourcePackage.cmake).

# One sentence on where package's version came from, for a version resource or the notices.
function(luseamless_source_origin package version pinned out)
  if(version STREQUAL pinned)
    set(text "the version pinned and tested, its files checked against the SHA-256 sums pinned \
with it")
  else()
    luseamless_upstream_series("${pinned}" series)
    set(text "in place of the pinned ${pinned}, which the Debian archive no longer had: the \
archive's current version of the upstream series ${series}, its files checked against the \
SHA-256 sums of the archive's signed source index")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The words of text in lines of at most width characters, each after indent and ending in a
# newline.
function(luseamless_wrap_text text indent width out)
  string(REGEX MATCHALL "[^ ]+" words "${text}")
  set(wrapped "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${indent}${line} ${word}" length)
    if(line AND length GREATER width)
      string(APPEND wrapped "${indent}${line}\n")
      set(line "${word}")
    elseif(line)
      string(APPEND line " ${word}")
    else()
      set(line "${word}")
    endif()
  endforeach()
  if(line)
    string(APPEND wrapped "${indent}${line}\n")
  endif()
  set(${out} "${wrapped}" PARENT_SCOPE)
endfunction()

# The notices' section that names every source package this build unpacked, with its origin.
function(luseamless_source_packages_section out)
  get_property(packages GLOBAL PROPERTY LUSEAMLESS_SOURCE_PACKAGES)
  set(text "Debian source packages in these files\n-------------------------------------\n\n")
  list(REMOVE_DUPLICATES packages)
  foreach(entry IN LISTS packages)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 package)
    list(GET entry 1 version)
    list(GET entry 2 pinned)
    luseamless_source_origin(${package} ${version} ${pinned} origin)
    luseamless_wrap_text("${origin}." "    " 96 origin)
    string(APPEND text "  ${package} ${version}\n${origin}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
