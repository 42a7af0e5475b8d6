# TinyXML and FAAD2: Debian's packages natively; for Windows their Debian source packages,
# fetched into the build tree and compiled here.
if(WIN32)
  include(WindowsDependencies)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
  pkg_check_modules(FAAD2 REQUIRED IMPORTED_TARGET faad2)
  add_library(LuSeamless::tinyxml ALIAS PkgConfig::TINYXML)
  add_library(LuSeamless::faad ALIAS PkgConfig::FAAD2)
endif()
