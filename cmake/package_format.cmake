# Read by cpack once per package format: which components each package holds.
if(CPACK_GENERATOR STREQUAL "DEB")
  # One .deb per group: kesto-host and kesto-play. Debian keeps the licence
  # as copyright beside changelog.gz in each package's doc folder.
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  set(CPACK_COMPONENTS_ALL ${CPACK_KESTO_DEB_COMPONENTS})
else()
  # Archives unpack into one folder, kesto-host-VERSION-SYSTEM.
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENTS_ALL ${CPACK_KESTO_ARCHIVE_COMPONENTS})
endif()
