# Read by cpack for each generator of the Windows cross build: the zip holds
# one top folder, which the installer cannot have (its files go straight
# into the installation folder).
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
