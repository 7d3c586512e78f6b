# CPack: a ZIP from the Windows build; a .tar.gz and a .deb from the Linux
# build. Each package is one archive of the components it takes.
set(CPACK_PACKAGE_NAME kesto-host)
set(CPACK_PACKAGE_VENDOR "the kesto-host authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "runs a libretro core for a launcher, over pipes")
set(CPACK_PACKAGE_DESCRIPTION
  "kesto-host runs one libretro core in a windowless process under the control of a\n"
  "launcher: the launcher writes command lines to the host's standard input and\n"
  "reads RGBA video, 16-bit stereo audio and JSON status messages from its\n"
  "standard output. Holds core_host, native_host, the kesto_inspect stream\n"
  "inspector, a demo core and the packet stream decoder as a C++ library.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kesto-host-${PROJECT_VERSION}-win64)
  set(CPACK_COMPONENTS_ALL runtime licence)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGE_FILE_NAME kesto-host-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_COMPONENTS_ALL runtime licence development)
  # The .deb swaps LICENSE for copyright (see cmake/package_format.cmake).
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_format.cmake)
  set(CPACK_DEBIAN_PACKAGE_NAME kesto-host)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(KESTO_DEB_MAINTAINER "the kesto-host authors <maintainers@kesto-host.invalid>" CACHE STRING
    "Maintainer field of the .deb: a name and a mail address")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESTO_DEB_MAINTAINER})
  # Dependencies come from the libraries the programs link (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
