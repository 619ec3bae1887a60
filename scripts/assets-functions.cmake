# korvane_embed(TARGET <lib> FUNC <ns::fn> FILES <...>): compiles the files into <lib> as byte arrays,
# listed by the function (see assets-embed.cmake). Regenerated when an asset changes.
function(korvane_embed)
  cmake_parse_arguments(A "" "TARGET;FUNC" "FILES" ${ARGN})
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" stem "${A_FUNC}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${stem}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFUNC=${A_FUNC} -DBASE=${CMAKE_SOURCE_DIR}/assets
            "-DFILES=${A_FILES}" -P ${CMAKE_SOURCE_DIR}/scripts/assets-embed.cmake
    DEPENDS ${A_FILES} ${CMAKE_SOURCE_DIR}/scripts/assets-embed.cmake
    COMMENT "Embedding assets for ${A_FUNC}" VERBATIM)
  target_sources(${A_TARGET} PRIVATE ${out})
endfunction()
