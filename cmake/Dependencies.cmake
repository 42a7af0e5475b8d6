# TinyXML and FAAD2: Debian's packages natively; for Windows, and for the fuzz build whose
# sanitizers must see into them, their Debian source packages, fetched into the build tree and
# compiled here.
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
endif()
if(WIN32 OR LUSEAMLESS_FUZZ)
  include(WindowsDependencies)
else()
  pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
  pkg_check_modules(FAAD2 REQUIRED IMPORTED_TARGET faad2)
  add_library(LuSeamless::tinyxml ALIAS PkgConfig::TINYXML)
  add_library(LuSeamless::faad ALIAS PkgConfig::FAAD2)
endif()
