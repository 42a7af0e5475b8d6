# Our own code builds warning-free; third-party sources compiled by us do not use this.
function(luseamless_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Werror
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
endfunction()
