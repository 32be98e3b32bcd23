# The fuzz build (QUORVEX_FUZZ=ON): every library is built with libFuzzer's
# coverage hooks, ASan and UBSan; only the targets in tests/fuzz link the
# fuzzer's main. Needs clang (CC=clang CXX=clang++) and its libclang-rt.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUORVEX_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()
if(QUORVEX_SANITIZE)
  message(FATAL_ERROR "QUORVEX_FUZZ already builds with ASan and UBSan; leave QUORVEX_SANITIZE off")
endif()
# QUORVEX_FUZZ_PLAIN: the same targets without the sanitizers, to time a slow
# input as the product runs it.
option(QUORVEX_FUZZ_PLAIN "Fuzz targets without ASan and UBSan (timing of findings)" OFF)
if(QUORVEX_FUZZ_PLAIN)
  add_compile_options(-fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
else()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Shared libraries leave the sanitizer runtime to the executable that loads
# them, so a "no undefined symbols" link rule cannot hold for them here.
function(quorvex_fuzz_allow_undefined)
  foreach(t IN LISTS ARGN)
    if(TARGET ${t})
      get_target_property(opts ${t} LINK_OPTIONS)
      if(opts)
        list(REMOVE_ITEM opts -Wl,--no-undefined)
        set_target_properties(${t} PROPERTIES LINK_OPTIONS "${opts}")
      endif()
    endif()
  endforeach()
endfunction()

# quorvex_add_fuzzer(name SOURCES ... LIBS ...): one libFuzzer executable in
# <build>/fuzz/, with <name>.dict beside its source installed next to it.
function(quorvex_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/fuzz)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(dict ${CMAKE_CURRENT_SOURCE_DIR}/${name}.dict)
  if(EXISTS ${dict})
    configure_file(${dict} ${CMAKE_BINARY_DIR}/fuzz/${name}.dict COPYONLY)
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVEX_FUZZERS ${name})
endfunction()
