# What `cmake --install` puts where, by component: the shared library (library), what a
# program needs to build against it (development) and the programs (programs).
include(CMakePackageConfigHelpers)

install(TARGETS ${b90_installed_libraries} EXPORT b90Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library)
install(FILES include/b90.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

set(b90_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/b90)
install(EXPORT b90Targets NAMESPACE b90:: DESTINATION ${b90_cmake_dir} COMPONENT development)
configure_package_config_file(cmake/b90Config.cmake.in b90Config.cmake
  INSTALL_DESTINATION ${b90_cmake_dir})
# 0.x releases promise nothing across minor versions.
write_basic_package_version_file(b90ConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/b90Config.cmake ${PROJECT_BINARY_DIR}/b90ConfigVersion.cmake
  DESTINATION ${b90_cmake_dir} COMPONENT development)

# The .pc file names the prefix the tree is installed under, normalized, as pkg-config's users
# expect to read it: written when installing, so that `cmake --install --prefix` and the
# packages (which install under DESTDIR) each get their own.
set(b90_pc ${PROJECT_BINARY_DIR}/b90.pc)
string(CONFIGURE [[
cmake_path(SET b90_pc_prefix NORMALIZE "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/+$" "" b90_pc_prefix "${b90_pc_prefix}")
foreach(kind libdir includedir)
  set(dir "@CMAKE_INSTALL_LIBDIR@")
  if(kind STREQUAL "includedir")
    set(dir "@CMAKE_INSTALL_INCLUDEDIR@")
  endif()
  if(IS_ABSOLUTE "${dir}")
    cmake_path(SET b90_pc_${kind} NORMALIZE "${dir}")
  else()
    cmake_path(SET dir NORMALIZE "${dir}")
    set(b90_pc_${kind} "\${prefix}/${dir}")
  endif()
  if(NOT b90_pc_${kind} STREQUAL "/")
    string(REGEX REPLACE "/+$" "" b90_pc_${kind} "${b90_pc_${kind}}")
  endif()
endforeach()
set(PROJECT_VERSION "@PROJECT_VERSION@")
configure_file("@PROJECT_SOURCE_DIR@/cmake/b90.pc.in" "@b90_pc@" @ONLY)
]] b90_write_pc @ONLY)
install(CODE "${b90_write_pc}" COMPONENT development)
install(FILES ${b90_pc} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

install(TARGETS b90 b90decode b90encode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT programs)
install(FILES programs/b90.bash-completion RENAME b90
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT programs)
# zsh looks in site-functions under a prefix; Debian's zsh in vendor-completions for packages.
set(B90_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATAROOTDIR}/zsh/site-functions CACHE STRING
  "Where the zsh completion goes, under the prefix")
install(FILES programs/b90.zsh-completion RENAME _b90 DESTINATION ${B90_ZSH_COMPLETION_DIR}
  COMPONENT programs)
install(FILES programs/b90.fish-completion RENAME b90.fish
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d COMPONENT programs)

# Man pages go in compressed, as Debian's policy asks; gzip -n keeps the build reproducible.
set(b90_man_pages man/b90.1 man/b90decode.1 man/b90encode.1 man/b90.3)
find_program(B90_GZIP gzip)
foreach(page ${b90_man_pages})
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[0-9]$" section ${name})
  if(section STREQUAL "3")
    set(component development)
  else()
    set(component programs)
  endif()
  if(B90_GZIP)
    set(compressed ${PROJECT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${B90_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/${page} > ${compressed}
      DEPENDS ${page} VERBATIM)
    list(APPEND b90_compressed_pages ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
      COMPONENT ${component})
  else()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  endif()
endforeach()
# Every function of b90.h has a page name of its own, `man 3 b90_decode` as `man 3 b90`: a
# one-line page that sources b90(3), as Debian's man pages do for such names.
file(STRINGS include/b90.h b90_api_lines REGEX "^B90_API ")
foreach(line ${b90_api_lines})
  string(REGEX MATCH "(b90_[a-z_]+)\\(" match "${line}")
  set(function ${CMAKE_MATCH_1})
  set(alias ${PROJECT_BINARY_DIR}/man/${function}.3)
  file(WRITE ${alias} ".so man3/b90.3\n")
  if(B90_GZIP)
    add_custom_command(OUTPUT ${alias}.gz
      COMMAND ${B90_GZIP} -9 -n -f ${alias} -c > ${alias}.gz
      DEPENDS ${alias} VERBATIM)
    list(APPEND b90_compressed_pages ${alias}.gz)
    install(FILES ${alias}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
  else()
    install(FILES ${alias} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/b90.h)
if(b90_compressed_pages)
  add_custom_target(b90_man_pages ALL DEPENDS ${b90_compressed_pages})
endif()
