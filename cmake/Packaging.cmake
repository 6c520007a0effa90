# Installation (the program off the PATH in libexec, the launcher that gives each user a data
# folder, the menu entry, its icon, the AppStream metadata, the manual pages, the user guide, the
# licence and the changelog) and the Debian package.
#
# The program finds its report project relative to itself once installed (reports::ReportFolder),
# so the package is made from any optimised build tree, the one that was built and tested:
#
#   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
#   cmake --build build
#   cd build && cpack -G DEB                  # or: cmake --install build --prefix /usr

set(UNITSEL_DATA_FOLDER "${CMAKE_INSTALL_DATADIR}/unitselection")
set(UNITSEL_DOC_FOLDER "${CMAKE_INSTALL_DATADIR}/doc/unitselection")
# The program is started by its launcher, never by name, so it stays off everyone's PATH; only
# the launcher unitselection and tabletool are there.
set(UNITSEL_PROGRAM_FOLDER "${CMAKE_INSTALL_LIBEXECDIR}/unitselection")

set(UNITSEL_PACKAGE_MAINTAINER "Unit selection maintainers <maintainers@unitselection.invalid>"
    CACHE STRING "Maintainer named in the Debian package")
# What software centres list the program under and link to. The project has no web site of its
# own yet: an office that publishes the program sets its own.
set(UNITSEL_HOMEPAGE "https://unitselection.example.org/" CACHE STRING
    "Web address of the program, ending in /; its screenshots are under screenshots/")
set(UNITSEL_BUGTRACKER "${UNITSEL_HOMEPAGE}bugs/" CACHE STRING
    "Web address where users report a fault in the program (AppStream's bugtracker)")
set(UNITSEL_APPSTREAM_ID "org.example.unitselection" CACHE STRING
    "AppStream component id: the web address's domain reversed, then the program's name")

# Folders made by the installation, in the package too, are 0755 whatever the umask of the one
# who builds (0002 in a Debian 13 login, which lintian finds in every folder of the package).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS Project1 RUNTIME DESTINATION ${UNITSEL_PROGRAM_FOLDER})

# The launcher finds the program relative to itself, so that an unpacked package runs in place.
file(RELATIVE_PATH UNITSEL_PROGRAM_FROM_LAUNCHER /${CMAKE_INSTALL_BINDIR}
     /${UNITSEL_PROGRAM_FOLDER})
configure_file(${PROJECT_SOURCE_DIR}/share/unitselection.in ${CMAKE_BINARY_DIR}/share/unitselection
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(PROGRAMS ${CMAKE_BINARY_DIR}/share/unitselection DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/share/unitselection.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/share/icons/unitselection.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The same icon drawn at the usual sizes, for menus that have no SVG loader.
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/share/icons/png/unitselection-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME unitselection.png)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/share/unitselection.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/share/${UNITSEL_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/share/${UNITSEL_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the Debian changelog, compressed as Debian wants them: gzip -9, no name or
# time stamp inside, so that two builds give the same bytes.
find_program(UNITSEL_GZIP gzip REQUIRED)
set(compressed_files)
function(unitsel_gzip source target)
    get_filename_component(folder ${target} DIRECTORY)
    string(REGEX REPLACE "\\.gz$" "" uncompressed ${target})
    add_custom_command(
        OUTPUT ${target}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${uncompressed}
        COMMAND ${UNITSEL_GZIP} -9nf ${uncompressed}
        DEPENDS ${source}
        VERBATIM)
    set(compressed_files ${compressed_files} ${target} PARENT_SCOPE)
endfunction()
foreach(page unitselection.1 Project1.1 tabletool.1)
    unitsel_gzip(${PROJECT_SOURCE_DIR}/share/man/${page} ${CMAKE_BINARY_DIR}/share/man/${page}.gz)
    install(FILES ${CMAKE_BINARY_DIR}/share/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
unitsel_gzip(${PROJECT_SOURCE_DIR}/share/debian/changelog
             ${CMAKE_BINARY_DIR}/share/debian/changelog.Debian.gz)
add_custom_target(compressed_docs ALL DEPENDS ${compressed_files})

install(FILES ${CMAKE_BINARY_DIR}/share/debian/changelog.Debian.gz
              ${PROJECT_SOURCE_DIR}/share/debian/copyright
              ${PROJECT_SOURCE_DIR}/docs/guide-fa.md ${PROJECT_SOURCE_DIR}/docs/legacy-import.md
        DESTINATION ${UNITSEL_DOC_FOLDER})
install(FILES ${PROJECT_SOURCE_DIR}/share/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME unitselection)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots
        DESTINATION ${UNITSEL_DOC_FOLDER} FILES_MATCHING PATTERN "*.png")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME unitselection)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Unit selection maintainers")
set(CPACK_PACKAGE_CONTACT "${UNITSEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "course unit selection for a registrar's office")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A desktop program for a registrar's office, in Persian with right-to-left\n"
    "windows: register students and courses, put together a student's courses\n"
    "under a ceiling of 20 units, store the choice and print a report of the\n"
    "student's courses on screen, on a printer or to a PDF file.\n"
    "Started from the menu, it keeps each user's tables in\n"
    "~/.local/share/unitselection, made on the first start; tabletool imports\n"
    "the tables of the old Paradox program.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${UNITSEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${UNITSEL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Debian packages of one purpose in scripts/packages, the project's one list, on the release
# this tree is built on (the package is for that release), as a relation field's text;
# scripts/setup reads the list, as it does to install them.
function(unitsel_debian_packages purpose out)
    set(list ${PROJECT_SOURCE_DIR}/scripts/packages)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/setup --list ${purpose}
                    OUTPUT_VARIABLE names OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" names "${names}")
    list(JOIN names ", " field)
    set(${out} "${field}" PARENT_SCOPE)
endfunction()
# The Qt 6, SQLite, libpq and cairo/Pango libraries come from the programs' own links; the fonts of
# the captions and Qt's SVG icon engine, which draws the windows' icon, are loaded at run time, so
# they are named (depends). Qt's own dialogs speak Persian with Qt's catalogue, and a Wayland
# desktop needs Qt's Wayland platform (recommends); printing needs a print system, and several
# desks the PostgreSQL client to make the tables on the server (suggests).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
unitsel_debian_packages(depends CPACK_DEBIAN_PACKAGE_DEPENDS)
unitsel_debian_packages(recommends CPACK_DEBIAN_PACKAGE_RECOMMENDS)
unitsel_debian_packages(suggests CPACK_DEBIAN_PACKAGE_SUGGESTS)

include(CPack)
