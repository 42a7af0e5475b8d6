# Our own code builds warning-free; third-party sources compiled by us do not use this.
function(luseamless_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Werror
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast>)
endfunction()

# COM classes derive from interfaces without virtual destructors: COM objects are released,
# never deleted through an interface pointer.
function(luseamless_com_warnings target)
  luseamless_warnings(${target})
  target_compile_options(${target} PRIVATE -Wno-non-virtual-dtor)
endfunction()
