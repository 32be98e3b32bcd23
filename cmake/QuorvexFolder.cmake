# quorvex_folder_library(<folder> [DEPS targets...])
# One static library per program folder, named quorvex_<folder>, built from
# every .cpp (and .qrc) directly in the folder. Include paths are rooted at
# the source tree, so code includes "player/text_functions.h".
function(quorvex_folder_library folder)
  cmake_parse_arguments(F "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(srcs)
    add_library(quorvex_${folder} STATIC ${srcs})
    target_include_directories(quorvex_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(quorvex_${folder} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${F_DEPS})
  else()
    add_library(quorvex_${folder} INTERFACE)
    target_include_directories(quorvex_${folder} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(quorvex_${folder} INTERFACE Qt6::Core Qt6::Gui Qt6::Widgets ${F_DEPS})
  endif()
endfunction()
