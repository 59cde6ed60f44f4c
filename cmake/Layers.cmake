# Each library under src/ reaches its own folder and what the libraries it
# links offer, nothing else, so an include that runs against the layering
# fails to build. Includes keep their "folder/Header.h" form; the folders are
# links in the build tree:
#   layers/<lib>/own/<folder>       -> src/<folder>       the library's sources
#   layers/<lib>/offer/<folder>/H.h -> src/<folder>/H.h   whoever links <lib>
#   layers/<lib>/tests/<folder>/H.h -> src/<folder>/H.h   whoever links <lib>_internals
#
# sw_layer(<lib> [FOLDER <folder>] OFFERS <header>... [FOR_TESTS <header>...])
# An offered header's own includes of its folder ("Sibling.h") must be offered
# too; FOR_TESTS headers are offered, with the others, to tests that link
# <lib>_internals and to nobody else.
function(sw_layer lib)
  cmake_parse_arguments(L "" "FOLDER" "OFFERS;FOR_TESTS" ${ARGN})
  if(NOT L_FOLDER)
    get_filename_component(L_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  endif()
  set(dir ${CMAKE_BINARY_DIR}/layers/${lib})
  file(REMOVE_RECURSE ${dir})

  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
    file(MAKE_DIRECTORY ${dir}/own)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${dir}/own/${L_FOLDER} SYMBOLIC)
    # Before the offers, so the library always reads its own headers by one path.
    target_include_directories(${lib} BEFORE PRIVATE ${dir}/own)
  endif()

  _sw_layer_links(${dir}/offer/${L_FOLDER} "${L_OFFERS}" "${L_OFFERS}")
  target_include_directories(${lib} ${scope} ${dir}/offer)
  if(L_FOR_TESTS)
    _sw_layer_links(${dir}/tests/${L_FOLDER} "${L_OFFERS};${L_FOR_TESTS}" "${L_OFFERS};${L_FOR_TESTS}")
    add_library(${lib}_internals INTERFACE)
    target_include_directories(${lib}_internals INTERFACE ${dir}/tests)
    target_link_libraries(${lib}_internals INTERFACE ${lib})
  endif()
endfunction()

# Links <into>/H.h to each header; every "Sibling.h" they include must be among <allowed>.
function(_sw_layer_links into headers allowed)
  file(MAKE_DIRECTORY ${into})
  foreach(h IN LISTS headers)
    set(src ${CMAKE_CURRENT_SOURCE_DIR}/${h})
    if(NOT EXISTS ${src})
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: offers ${h}, which is not there")
    endif()
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" sibling "${line}")
      if(NOT sibling IN_LIST allowed)
        message(FATAL_ERROR "${src} includes \"${sibling}\", which its library does not offer with it")
      endif()
    endforeach()
    file(CREATE_LINK ${src} ${into}/${h} SYMBOLIC)
  endforeach()
endfunction()
