# corvane_wayland_protocol(XML NAME): the client header and code of a
# Wayland protocol, made by wayland-scanner in the calling folder's build
# tree (protocols/NAME-client.h and protocols/NAME.c); the caller's
# protocol_sources gains both and its protocol_code the code.
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)

function(corvane_wayland_protocol xml name)
  set(header ${CMAKE_CURRENT_BINARY_DIR}/protocols/${name}-client.h)
  set(code ${CMAKE_CURRENT_BINARY_DIR}/protocols/${name}.c)
  add_custom_command(
    OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/protocols
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml}
    VERBATIM)
  set(protocol_sources ${protocol_sources} ${header} ${code} PARENT_SCOPE)
  set(protocol_code ${protocol_code} ${code} PARENT_SCOPE)
endfunction()
