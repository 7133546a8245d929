# Installation of the command, its manual page, its bash completion and its
# licence, and the Debian package that CPack builds from them (cpack -G DEB
# in the build directory).
include(GNUInstallDirs)

# The version the package carries must be the one --version prints.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/src/cli/command_line.h
     LISTPREP_SOURCE_VERSION REGEX "kVersion = ")
if(NOT LISTPREP_SOURCE_VERSION MATCHES "\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR
          "src/cli/command_line.h gives ${LISTPREP_SOURCE_VERSION}, "
          "not version ${PROJECT_VERSION}")
endif()

install(TARGETS listprep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# bash-completion loads completions on demand from this directory.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/completion/listprep
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# Debian wants the licence as the package's copyright file.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/listprep
        RENAME copyright)

# The manual page is installed gzipped, as Debian expects, when gzip is
# there; -n leaves name and time out so that the package is reproducible.
set(LISTPREP_MANPAGE ${CMAKE_CURRENT_SOURCE_DIR}/man/listprep.1)
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  set(LISTPREP_MANPAGE_GZ ${CMAKE_CURRENT_BINARY_DIR}/listprep.1.gz)
  add_custom_command(
    OUTPUT ${LISTPREP_MANPAGE_GZ}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${LISTPREP_MANPAGE} > ${LISTPREP_MANPAGE_GZ}
    DEPENDS ${LISTPREP_MANPAGE}
    COMMENT "Compressing the manual page")
  add_custom_target(manpage ALL DEPENDS ${LISTPREP_MANPAGE_GZ})
  install(FILES ${LISTPREP_MANPAGE_GZ}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${LISTPREP_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME listprep)
set(CPACK_PACKAGE_VENDOR "listprep")
set(CPACK_PACKAGE_CONTACT "listprep maintainers <maintainers@listprep.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "turn captured BBS file listings into fixed-column listings")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The completion is loaded, on demand, by the bash-completion package.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
# CPack puts the summary in front and indents the lines as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "listprep reads a file-area listing captured from a terminal session, with
its menus, prompts and headers, picks out the file entries, joins and
re-wraps their descriptions and writes a clean fixed-column listing,
newlist.dat, with CR LF line ends.")
# dpkg-shlibdeps (from dpkg-dev, run by CPack with the help of file) finds
# the exact library versions; without it the libraries the executable links
# against are named plainly.
find_program(DPKG_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
find_program(FILE_PROGRAM file)
if(DPKG_SHLIBDEPS_PROGRAM AND FILE_PROGRAM)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  if(SQLite3_FOUND)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libsqlite3-0")
  endif()
endif()

include(CPack)
