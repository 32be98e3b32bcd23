# include(${CMAKE_SOURCE_DIR}/tests/support/alsa_test_pcm/AlsaTestPcm.cmake)
# from any test folder; safe to include from several.
include_guard(GLOBAL)
if(NOT TARGET alsa_test_pcm)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${CMAKE_BINARY_DIR}/tests/support/alsa_test_pcm)
endif()
