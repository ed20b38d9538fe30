# Debian packages in Debian's split: the shared library, its development files, the programs.
# Each carries the copyright file and the changelog that Debian's policy asks for; they are
# installed only into packages, not by a plain `cmake --install`.
set(b90_deb_release 1)
set(b90_deb_version ${PROJECT_VERSION}-${b90_deb_release})
set(b90_packages library libb90-0 development libb90-dev programs b90)

if(B90_GZIP)
  set(b90_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
  add_custom_command(OUTPUT ${b90_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${B90_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${b90_changelog}
    DEPENDS packaging/debian/changelog VERBATIM)
  add_custom_target(b90_changelog ALL DEPENDS ${b90_changelog})
  set(pairs ${b90_packages})
  while(pairs)
    list(POP_FRONT pairs component package)
    install(FILES packaging/debian/copyright ${b90_changelog}
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
      COMPONENT ${component} EXCLUDE_FROM_ALL)
  endwhile()
endif()

# Each package's description below starts with its own summary line.
set(CPACK_PACKAGE_NAME b90)
set(CPACK_PACKAGE_VENDOR "b90 developers")
set(CPACK_PACKAGE_CONTACT "b90 developers <maintainers@users.noreply.c-seed-885e3291.example>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library development programs)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${b90_deb_release})
set(CPACK_DEBIAN_PACKAGE_SOURCE b90)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libb90-0)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# libc's ldconfig trigger refreshes the loader's cache, as Debian's policy asks. CPack still
# writes maintainer scripts that call ldconfig too, which lintian warns about; they do no harm.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "base-90 group encoding: shared library
libb90 encodes bytes as text in the base-90 group encoding, five printable
characters for every four bytes, and decodes such text back into the exact
bytes, skipping line breaks and other bytes that carry no digit. It picks
vector kernels for the CPU at run time and works in constant memory, one
shot or streaming, and checks whether a text is exactly what the encoder
writes.

This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libb90-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libb90-0 (= ${b90_deb_version})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "base-90 group encoding: development files
libb90 encodes bytes as text in the base-90 group encoding, five printable
characters for every four bytes, and decodes such text back into the exact
bytes.

This package holds the C header b90.h, the static library, the CMake
package (find_package(b90)), the pkg-config file and the b90(3) manual.")

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME b90)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
# bash loads a package's completion through bash-completion; zsh and fish read their vendor
# folders by themselves.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION "base-90 group encoding: b90, b90decode and b90encode
b90 encodes files as text in the base-90 group encoding, decodes such text
back into the exact bytes it stands for, and checks whether a text is exactly
what the encoder writes, telling the line and column of the first fault. It
has the options of a Unix codec tool, and completions for bash, zsh and
fish.

b90decode and b90encode are the same codec as filters with a fixed command
line, for scripts. All of them work in constant memory, with vector kernels
chosen for the CPU at run time.")

include(CPack)
