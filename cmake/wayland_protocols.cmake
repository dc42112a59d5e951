# The Wayland protocols deviv speaks as a client on wlroots desktops, found
# in installed packages, never kept in this repository: wlroots' own
# (layer-shell, screencopy, virtual pointer) from a wlr-protocols package, or
# on Debian 12 from librust-wayland-protocols-dev, the only package there
# that ships them; xdg-output from wayland-protocols.
#
# Sets DEVIV_WLROOTS when libwayland-client, xkbcommon (the seat's keymaps),
# wayland-scanner and every file
# were found, and says at configure time what is missing otherwise.

find_package(PkgConfig REQUIRED)
pkg_check_modules(WaylandClient IMPORTED_TARGET wayland-client)
pkg_check_modules(Xkbcommon IMPORTED_TARGET xkbcommon)
find_program(WAYLAND_SCANNER wayland-scanner)
pkg_get_variable(deviv_wlr_protocols_dir wlr-protocols pkgdatadir)
pkg_get_variable(deviv_wayland_protocols_dir wayland-protocols pkgdatadir)
file(GLOB deviv_cargo_wlr_dirs /usr/share/cargo/registry/wayland-protocols-*/wlr-protocols)

set(deviv_wlr_hints)
foreach(dir ${deviv_wlr_protocols_dir} ${deviv_cargo_wlr_dirs})
  list(APPEND deviv_wlr_hints "${dir}/unstable")
endforeach()

find_file(DEVIV_LAYER_SHELL_XML wlr-layer-shell-unstable-v1.xml PATHS ${deviv_wlr_hints} NO_DEFAULT_PATH)
find_file(DEVIV_SCREENCOPY_XML wlr-screencopy-unstable-v1.xml PATHS ${deviv_wlr_hints} NO_DEFAULT_PATH)
find_file(DEVIV_VIRTUAL_POINTER_XML wlr-virtual-pointer-unstable-v1.xml PATHS ${deviv_wlr_hints} NO_DEFAULT_PATH)
find_file(DEVIV_XDG_OUTPUT_XML xdg-output-unstable-v1.xml
  PATHS "${deviv_wayland_protocols_dir}/unstable/xdg-output" NO_DEFAULT_PATH)
find_file(DEVIV_VIEWPORTER_XML viewporter.xml
  PATHS "${deviv_wayland_protocols_dir}/stable/viewporter" NO_DEFAULT_PATH)
# layer-shell's popups are xdg-shell's: its code names their interface.
find_file(DEVIV_XDG_SHELL_XML xdg-shell.xml
  PATHS "${deviv_wayland_protocols_dir}/stable/xdg-shell" NO_DEFAULT_PATH)

set(deviv_wlroots_missing)
if(NOT WaylandClient_FOUND)
  list(APPEND deviv_wlroots_missing "wayland-client (libwayland-dev)")
endif()
if(NOT Xkbcommon_FOUND)
  list(APPEND deviv_wlroots_missing "xkbcommon (libxkbcommon-dev)")
endif()
if(NOT WAYLAND_SCANNER)
  list(APPEND deviv_wlroots_missing "wayland-scanner (libwayland-bin)")
endif()
foreach(xml DEVIV_LAYER_SHELL_XML DEVIV_SCREENCOPY_XML DEVIV_XDG_OUTPUT_XML DEVIV_VIEWPORTER_XML DEVIV_XDG_SHELL_XML)
  if(NOT ${xml})
    list(APPEND deviv_wlroots_missing "${xml} (wlr-protocols or librust-wayland-protocols-dev; wayland-protocols)")
  endif()
endforeach()

if(deviv_wlroots_missing)
  set(DEVIV_WLROOTS OFF)
  list(JOIN deviv_wlroots_missing ", " deviv_missing_text)
  message(STATUS "deviv: built without the wlroots screen (sway, Hyprland): missing ${deviv_missing_text}")
else()
  set(DEVIV_WLROOTS ON)
  message(STATUS "deviv: with the wlroots screen (sway, Hyprland)")
endif()

# The client code of each protocol file into TARGET, its headers on its include path.
function(deviv_wayland_protocols target)
  foreach(xml ${ARGN})
    get_filename_component(name "${xml}" NAME_WE)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/protocols")
    add_custom_command(
      OUTPUT "${out}/${name}-client-protocol.h" "${out}/${name}-protocol.c"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${out}"
      COMMAND "${WAYLAND_SCANNER}" client-header "${xml}" "${out}/${name}-client-protocol.h"
      COMMAND "${WAYLAND_SCANNER}" private-code "${xml}" "${out}/${name}-protocol.c"
      DEPENDS "${xml}")
    target_sources(${target} PRIVATE "${out}/${name}-client-protocol.h" "${out}/${name}-protocol.c")
  endforeach()
  target_include_directories(${target} SYSTEM PUBLIC "${CMAKE_CURRENT_BINARY_DIR}/protocols")
endfunction()
