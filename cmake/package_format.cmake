# Read by cpack once per package format. Debian keeps a package's licence as
# /usr/share/doc/<package>/copyright.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL runtime copyright development)
endif()
