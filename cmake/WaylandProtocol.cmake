# mv_wayland_protocol(<xml> <sources-variable> <include-variable>)
# Client code of a Wayland protocol made by wayland-scanner at build time: <name>-client-protocol.h
# and <name>-protocol.c in the current binary folder's generated-<name>/; the two files are
# returned in <sources-variable>, their folder in <include-variable>.
function(mv_wayland_protocol xml sources include)
  if(NOT MV_WAYLAND_SCANNER)
    pkg_get_variable(MV_WAYLAND_SCANNER wayland-scanner wayland_scanner)
    if(NOT MV_WAYLAND_SCANNER)
      find_program(MV_WAYLAND_SCANNER wayland-scanner REQUIRED)
    endif()
  endif()
  get_filename_component(name ${xml} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated-${name})
  file(MAKE_DIRECTORY ${out})
  add_custom_command(
    OUTPUT ${out}/${name}-client-protocol.h
    COMMAND ${MV_WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client-protocol.h
    DEPENDS ${xml} VERBATIM)
  add_custom_command(
    OUTPUT ${out}/${name}-protocol.c
    COMMAND ${MV_WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
    DEPENDS ${xml} VERBATIM)
  set(${sources} ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c PARENT_SCOPE)
  set(${include} ${out} PARENT_SCOPE)
endfunction()
