# trh_pack_resources(<target> FUNCTION <name> DATA <folder> [STRINGS <file>] [MANIFEST <file>])
# Packs every file <folder>/<TYPE>/<NAME> (types ending in "-CPZ" deflated), the string
# table and the rows of the manifest into static library <target>, whose function <name>()
# returns the KwResourceModule. Re-runs when a file is added, changed or removed.
function(trh_pack_resources target)
  cmake_parse_arguments(ARG "" "FUNCTION;DATA;STRINGS;MANIFEST" "" ${ARGN})
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${ARG_DATA}/*/*)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_packed.cpp)
  set(strings_arg)
  if(ARG_STRINGS)
    set(strings_arg ${ARG_STRINGS})
    list(APPEND inputs ${ARG_STRINGS})
  endif()
  set(manifest_arg)
  if(ARG_MANIFEST)
    get_filename_component(manifest_dir ${ARG_MANIFEST} DIRECTORY)
    file(GLOB manifest_inputs CONFIGURE_DEPENDS ${manifest_dir}/*.png)
    set(manifest_arg --manifest ${ARG_MANIFEST})
    list(APPEND inputs ${ARG_MANIFEST} ${manifest_inputs})
  endif()
  add_custom_command(
    OUTPUT ${generated}
    COMMAND trh_respack ${generated} ${ARG_FUNCTION} ${ARG_DATA} ${strings_arg} ${manifest_arg}
    DEPENDS trh_respack ${inputs}
    COMMENT "Packing resources of ${target}"
    VERBATIM)
  add_library(${target} STATIC ${generated})
  target_link_libraries(${target} PUBLIC trh_foundation)
endfunction()
