# CPack: a ZIP from the Windows build; a .tar.gz and a .deb from the Linux
# build. Each package is one archive of the components it takes, chosen per
# format in cmake/package_format.cmake.
set(CPACK_PACKAGE_NAME kesto-host)
set(CPACK_PACKAGE_VENDOR "the kesto-host authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "runs a libretro core for a launcher, over pipes")
set(CPACK_PACKAGE_DESCRIPTION
  "kesto-host runs one libretro core in a windowless process under the control\n"
  "of a launcher: the launcher writes command lines to the host's standard\n"
  "input and reads RGBA video, 16-bit stereo audio and JSON status messages\n"
  "from its standard output. Holds core_host, native_host, the kesto_inspect\n"
  "stream inspector, the kesto_play player (Linux), a demo core and the packet\n"
  "stream decoder as a C++ library.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kesto-host-${PROJECT_VERSION}-win64)
  # The decoder library is for launchers built with g++; it stays out of the ZIP.
  set(CPACK_KESTO_ARCHIVE_COMPONENTS runtime licence)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGE_FILE_NAME kesto-host-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_KESTO_ARCHIVE_COMPONENTS runtime licence development)
  set(CPACK_DEBIAN_PACKAGE_NAME kesto-host)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(KESTO_DEB_MAINTAINER "the kesto-host authors <maintainers@kesto-host.invalid>" CACHE STRING
    "Maintainer field of the .deb: a name and a mail address")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESTO_DEB_MAINTAINER})
  string(TIMESTAMP KESTO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(cmake/debian_changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
  # gzip -9n: best compression, no name or time stamp in the header.
  execute_process(COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/debian/changelog)
  install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${KESTO_INSTALL_DOCDIR}
    COMPONENT debian EXCLUDE_FROM_ALL)
  # Dependencies come from the libraries the programs link (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_format.cmake)
include(CPack)
