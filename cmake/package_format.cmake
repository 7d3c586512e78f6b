# Read by cpack once per package format: which components each package holds.
if(CPACK_GENERATOR STREQUAL "DEB")
  # Debian keeps the licence as copyright beside changelog.gz in the doc folder.
  set(CPACK_COMPONENTS_ALL runtime debian development)
else()
  # Archives unpack into one folder, kesto-host-VERSION-SYSTEM.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENTS_ALL ${CPACK_KESTO_ARCHIVE_COMPONENTS})
endif()
