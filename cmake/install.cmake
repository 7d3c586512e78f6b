# What `cmake --install` and the packages hold, by component:
#   runtime      the hosts, the inspector, the demo core and the README
#   licence      LICENSE (the archives)
#   debian       what Debian wants in a package's doc folder: the licence as
#                copyright, and changelog.gz (the .deb only)
#   development  the decoder library, its header and its CMake package
#   play         the player kesto_play (Linux), which needs SDL2
#   play_debian  debian's files for the player's own .deb
include(CMakePackageConfigHelpers)

if(WIN32)
  # Flat, as the ZIP holds it: the demo core beside the programs.
  set(KESTO_INSTALL_BINDIR .)
  set(KESTO_INSTALL_COREDIR .)
  set(KESTO_INSTALL_DOCDIR .)
else()
  set(KESTO_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  # In a folder of its own below lib/kesto-host: a plugin, not a library for the
  # dynamic linker's cache.
  set(KESTO_INSTALL_COREDIR ${CMAKE_INSTALL_LIBDIR}/kesto-host/cores)
  set(KESTO_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/kesto-host)
  set(KESTO_INSTALL_PLAY_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/kesto-play)
endif()

# kesto_release_program(target component description): installs a program
# of the release and gives it its Windows version resource.
function(kesto_release_program target component description)
  kesto_version_resource(${target} "${description}")
  install(TARGETS ${target} RUNTIME DESTINATION ${KESTO_INSTALL_BINDIR} COMPONENT ${component})
endfunction()

kesto_release_program(core_host runtime "kesto-host: runs a libretro core for a launcher")
if(TARGET native_host)
  kesto_release_program(native_host runtime "kesto-host: runs the ScummVM libretro core for a launcher")
endif()
if(TARGET kesto_inspect)
  kesto_release_program(kesto_inspect runtime "kesto-host packet stream inspector")
endif()
if(TARGET kesto_play)
  kesto_release_program(kesto_play play "kesto-host player")
  install(FILES LICENSE DESTINATION ${KESTO_INSTALL_PLAY_DOCDIR} RENAME copyright
    COMPONENT play_debian EXCLUDE_FROM_ALL)  # changelog.gz: cmake/packages.cmake
endif()

kesto_version_resource(kesto_demo_core "kesto-host demo libretro core")
install(TARGETS kesto_demo_core
  RUNTIME DESTINATION ${KESTO_INSTALL_COREDIR} COMPONENT runtime
  LIBRARY DESTINATION ${KESTO_INSTALL_COREDIR} COMPONENT runtime)

install(FILES README.md DESTINATION ${KESTO_INSTALL_DOCDIR} COMPONENT runtime)
install(FILES LICENSE DESTINATION ${KESTO_INSTALL_DOCDIR} COMPONENT licence)
install(FILES LICENSE DESTINATION ${KESTO_INSTALL_DOCDIR} RENAME copyright
  COMPONENT debian EXCLUDE_FROM_ALL)  # changelog.gz: cmake/packages.cmake

install(TARGETS kesto_decoder EXPORT kesto_decoder
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES src/decoder/packet_decoder.h src/decoder/status_reader.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kesto
  COMPONENT development)
set(KESTO_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kesto_decoder)
install(EXPORT kesto_decoder NAMESPACE kesto:: FILE kesto_decoderTargets.cmake
  DESTINATION ${KESTO_CMAKE_PACKAGE_DIR} COMPONENT development)
# 0.x releases may change the interface from one minor version to the next.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kesto_decoderConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES cmake/kesto_decoderConfig.cmake ${PROJECT_BINARY_DIR}/kesto_decoderConfigVersion.cmake
  DESTINATION ${KESTO_CMAKE_PACKAGE_DIR} COMPONENT development)
