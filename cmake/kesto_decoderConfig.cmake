# find_package(kesto_decoder) gives the target kesto::decoder.
include(${CMAKE_CURRENT_LIST_DIR}/kesto_decoderTargets.cmake)
