# Configures and builds one case of the probe project and checks where it
# stops: EXPECT is ok (both steps succeed), configure or build (that step
# fails with MESSAGE in its output).
file(REMOVE_RECURSE ${PROBE_BINARY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${PROBE_SOURCE} -B ${PROBE_BINARY} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${CXX} -DQUORVEX_SOURCE=${QUORVEX_SOURCE} -DPROBE_CASE=${CASE}
  RESULT_VARIABLE configure_rc OUTPUT_VARIABLE configure_out ERROR_VARIABLE configure_out)
if(NOT configure_rc EQUAL 0)
  if(EXPECT STREQUAL "configure" AND configure_out MATCHES "${MESSAGE}")
    message(STATUS "configure failed as expected:\n${configure_out}")
    return()
  endif()
  message(FATAL_ERROR "case ${CASE}: configure failed (expected ${EXPECT}):\n${configure_out}")
endif()
if(EXPECT STREQUAL "configure")
  message(FATAL_ERROR "case ${CASE}: configure succeeded, expected it to fail with '${MESSAGE}'")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${PROBE_BINARY}
  RESULT_VARIABLE build_rc OUTPUT_VARIABLE build_out ERROR_VARIABLE build_out)
if(NOT build_rc EQUAL 0)
  if(EXPECT STREQUAL "build" AND build_out MATCHES "${MESSAGE}")
    message(STATUS "build failed as expected:\n${build_out}")
    return()
  endif()
  message(FATAL_ERROR "case ${CASE}: build failed (expected ${EXPECT}):\n${build_out}")
endif()
if(NOT EXPECT STREQUAL "ok")
  message(FATAL_ERROR "case ${CASE}: build succeeded, expected it to fail with '${MESSAGE}'")
endif()
