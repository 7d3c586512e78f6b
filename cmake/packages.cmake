# CPack: a ZIP from the Windows build; a .tar.gz and two .debs from the Linux
# build. An archive holds the components it takes in one piece; the .debs
# are one per component group (below). Both are chosen per format in
# cmake/package_format.cmake.
set(CPACK_PACKAGE_NAME kesto-host)
set(CPACK_PACKAGE_VENDOR "the kesto-host authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kesto-host-${PROJECT_VERSION}-win64)
  # The decoder library is for launchers built with g++; it stays out of the ZIP.
  set(CPACK_KESTO_ARCHIVE_COMPONENTS runtime licence)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGE_FILE_NAME kesto-host-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_KESTO_ARCHIVE_COMPONENTS runtime licence development)
  set(CPACK_KESTO_DEB_COMPONENTS runtime debian development)

  # One .deb per component group. kesto-host: the hosts, the inspector, the
  # demo core and the decoder, all a launcher needs. kesto-play: the player,
  # apart because its SDL2 pulls in X11, Wayland and the sound libraries; it
  # runs the hosts of kesto-host.
  foreach(component RUNTIME DEBIAN DEVELOPMENT)
    set(CPACK_COMPONENT_${component}_GROUP host)
  endforeach()
  set(CPACK_DEBIAN_HOST_PACKAGE_NAME kesto-host)
  # The first line of a description is the package's summary.
  set(CPACK_DEBIAN_HOST_DESCRIPTION
    "runs a libretro core for a launcher, over pipes\n"
    "kesto-host runs one libretro core in a windowless process under the control\n"
    "of a launcher: the launcher writes command lines to the host's standard\n"
    "input and reads RGBA video, 16-bit stereo audio and JSON status messages\n"
    "from its standard output. Holds core_host, native_host, the kesto_inspect\n"
    "stream inspector, a demo core and the packet stream decoder as a C++\n"
    "library. The player kesto_play is in the package kesto-play.")
  string(REPLACE ";" "" CPACK_DEBIAN_HOST_DESCRIPTION "${CPACK_DEBIAN_HOST_DESCRIPTION}")
  if(TARGET kesto_play)
    list(APPEND CPACK_KESTO_ARCHIVE_COMPONENTS play)
    list(APPEND CPACK_KESTO_DEB_COMPONENTS play play_debian)
    set(CPACK_COMPONENT_PLAY_GROUP play)
    set(CPACK_COMPONENT_PLAY_DEBIAN_GROUP play)
    set(CPACK_DEBIAN_PLAY_PACKAGE_NAME kesto-play)
    set(CPACK_DEBIAN_PLAY_PACKAGE_SOURCE kesto-host)
    # dpkg-shlibdeps adds SDL2 and the C++ runtime.
    set(CPACK_DEBIAN_PLAY_PACKAGE_DEPENDS "kesto-host (= ${PROJECT_VERSION})")
    set(CPACK_DEBIAN_PLAY_DESCRIPTION
      "plays a libretro core run by kesto-host, in a window\n"
      "kesto_play starts a kesto-host host with a libretro core and a game, shows\n"
      "its pictures in an SDL2 window, plays its sound and sends it the keyboard\n"
      "and the mouse. It is also a worked example of a launcher.")
    string(REPLACE ";" "" CPACK_DEBIAN_PLAY_DESCRIPTION "${CPACK_DEBIAN_PLAY_DESCRIPTION}")
  endif()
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
  if(TARGET kesto_play)
    install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${KESTO_INSTALL_PLAY_DOCDIR}
      COMPONENT play_debian EXCLUDE_FROM_ALL)
  endif()
  # Dependencies come from the libraries the programs link (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_format.cmake)
include(CPack)
