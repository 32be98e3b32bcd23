# quorvex_folder_library(<folder> [GUI] [DEPS targets...]
#                        [WIDGETS files...] [WIDGET_DEPS targets...])
#
# Every program folder builds up to two static libraries:
#
#   quorvex_<folder>          the model part: state, rules, file formats,
#                             everything testable without pixels. Links
#                             Qt6::Core (and Qt6::Gui with GUI, for code that
#                             draws into images) and the model parts in DEPS.
#   quorvex_<folder>_widgets  the widget part: the windows, built from the
#                             files named after WIDGETS. Links Qt6::Widgets,
#                             its own model part and WIDGET_DEPS.
#
# The model part is every .cpp (and .qrc) directly in the folder that is not
# named after WIDGETS. A folder without model sources still gets an
# interface target, so dependents can name it.
#
# The build holds the layering two ways:
#  - a model part compiles with cmake/model_include first on its include
#    path, where QtWidgets/qtwidgetsglobal.h is an #error (every Qt Widgets
#    header includes it), and without the Widgets include directories, so a
#    model file that includes <QWidget> or <QtWidgets/...> does not compile;
#  - quorvex_check_layering(), run once at the end of the configure step,
#    fails when a model part links Qt6::Widgets, directly or through any of
#    its dependencies.
# Include paths are rooted at the source tree: "player/player.h".
function(quorvex_folder_library folder)
  cmake_parse_arguments(F "GUI" "" "DEPS;WIDGETS;WIDGET_DEPS" ${ARGN})
  set(model quorvex_${folder})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(widget_srcs)
  foreach(w IN LISTS F_WIDGETS)
    get_filename_component(abs ${w} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${abs})
      message(FATAL_ERROR "${folder}: widget source ${w} does not exist")
    endif()
    list(APPEND widget_srcs ${abs})
  endforeach()
  if(widget_srcs)
    list(REMOVE_ITEM srcs ${widget_srcs})
  endif()
  set(qt Qt6::Core)
  if(F_GUI)
    list(APPEND qt Qt6::Gui)
  endif()
  if(srcs)
    add_library(${model} STATIC ${srcs})
    target_include_directories(${model} BEFORE PRIVATE ${QUORVEX_MODEL_INCLUDE_DIR})
    target_include_directories(${model} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${model} PUBLIC ${qt} ${F_DEPS})
  else()
    add_library(${model} INTERFACE)
    target_include_directories(${model} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${model} INTERFACE ${qt} ${F_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVEX_MODEL_TARGETS ${model})
  if(widget_srcs)
    add_library(${model}_widgets STATIC ${widget_srcs})
    target_include_directories(${model}_widgets PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${model}_widgets PUBLIC ${model} Qt6::Widgets ${F_WIDGET_DEPS})
  endif()
endfunction()

# The include folder model parts compile with (see above).
set(QUORVEX_MODEL_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/model_include)

# Collects the targets a target links, through every level of dependencies.
function(_quorvex_linked_targets target out)
  set(seen ${${out}})
  set(libs)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND libs ${direct})
    endif()
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    list(APPEND libs ${iface})
  endif()
  foreach(lib IN LISTS libs)
    # $<LINK_ONLY:x> and similar wrappers name a target too.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib MATCHES "^\\$<" OR NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(aliased ${lib} ALIASED_TARGET)
    if(aliased)
      set(lib ${aliased})
    endif()
    if(NOT lib IN_LIST seen)
      list(APPEND seen ${lib})
      _quorvex_linked_targets(${lib} seen)
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configure step when a model part links Qt Widgets.
function(quorvex_check_layering)
  get_property(models GLOBAL PROPERTY QUORVEX_MODEL_TARGETS)
  set(widgets Qt6::Widgets Qt::Widgets)
  foreach(model IN LISTS models)
    set(linked)
    _quorvex_linked_targets(${model} linked)
    foreach(w IN LISTS widgets)
      if(w IN_LIST linked)
        message(FATAL_ERROR
          "Layering: the model library ${model} links ${w} (directly or through a "
          "dependency). Model parts build on Qt Core only; move the widget code to "
          "the folder's widget part (WIDGETS in its quorvex_folder_library call).")
      endif()
    endforeach()
  endforeach()
endfunction()
