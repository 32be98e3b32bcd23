# Configures and builds one case of the probe project and checks where it
# stops: EXPECT is ok (both steps succeed), configure or build (that step
# fails with MESSAGE in its output).
function(probe_step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0 AND EXPECT STREQUAL name)
    message(FATAL_ERROR "case ${CASE}: ${name} succeeded, expected it to fail with '${MESSAGE}'")
  elseif(NOT rc EQUAL 0 AND EXPECT STREQUAL name AND out MATCHES "${MESSAGE}")
    message(STATUS "${name} failed as expected:\n${out}")
    set(stopped TRUE PARENT_SCOPE)
  elseif(NOT rc EQUAL 0)
    message(FATAL_ERROR "case ${CASE}: ${name} failed (expected ${EXPECT}):\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${PROBE_BINARY})
set(stopped FALSE)
probe_step(configure ${CMAKE_COMMAND} -S ${PROBE_SOURCE} -B ${PROBE_BINARY} -G ${GENERATOR}
           -DCMAKE_CXX_COMPILER=${CXX} -DQUORVEX_SOURCE=${QUORVEX_SOURCE} -DPROBE_CASE=${CASE})
if(NOT stopped)
  probe_step(build ${CMAKE_COMMAND} --build ${PROBE_BINARY})
endif()
