# Installing both programs as Linux software, and the Debian package made from that with CPack:
#   cmake --install build --prefix DIR     the installed tree
#   cpack -G DEB --config build/CPackConfig.cmake   build/tonnika-offline_<version>_<arch>.deb
# The package's data files are in packaging/; what is made from them at build time (the desktop
# entry, the metainfo, the icon's PNG sizes, the compressed manual pages and changelog) goes to
# build/packaging/.

include(GNUInstallDirs)

set(TONNIKA_APP_ID "example.orvane.TonnikaOffline" CACHE STRING
    "Reverse-DNS id of the application: desktop entry, icon and AppStream metainfo are named after it")
set(TONNIKA_HOMEPAGE "https://orvane.example/tonnika-offline" CACHE STRING
    "The application's web page; the AppStream screenshot is under it")
set(TONNIKA_MAINTAINER "Orvane Audio <packages@orvane.example>")
# The day the release that the project version names was made.
set(TONNIKA_RELEASE_DATE "2026-12-13")

string(SUBSTRING "${TONNIKA_RELEASE_DATE}" 0 4 TONNIKA_RELEASE_YEAR)
execute_process(COMMAND date -u -R -d "${TONNIKA_RELEASE_DATE} 12:00 UTC"
                OUTPUT_VARIABLE TONNIKA_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# What "Open with" offers the application for: the types of the files the measurement reads
# (the framework's formats and the extensions FFmpeg is given, src/engine).
set(tonnika_mime_types
    audio/x-wav audio/wav audio/vnd.wave audio/x-w64 audio/x-aiff audio/x-aifc audio/flac audio/x-flac
    audio/ogg audio/x-vorbis+ogg audio/x-opus+ogg audio/mpeg audio/x-mp2 audio/x-ms-wma audio/mp4 audio/x-m4a
    audio/x-m4b audio/aac audio/x-aac audio/x-caf audio/x-wavpack audio/x-matroska audio/webm audio/x-ape
    audio/ac3 audio/eac3 audio/vnd.dts audio/x-tta audio/x-musepack audio/AMR audio/basic audio/x-tak
    audio/x-dsf)
list(JOIN tonnika_mime_types ";" TONNIKA_MIME_TYPES)
string(APPEND TONNIKA_MIME_TYPES ";")

set(pkg_src "${CMAKE_SOURCE_DIR}/packaging")
set(pkg_out "${CMAKE_BINARY_DIR}/packaging")
configure_file("${pkg_src}/tonnika-offline.desktop.in" "${pkg_out}/${TONNIKA_APP_ID}.desktop" @ONLY)
configure_file("${pkg_src}/tonnika-offline.metainfo.xml.in" "${pkg_out}/${TONNIKA_APP_ID}.metainfo.xml" @ONLY)
configure_file("${pkg_src}/tonnika-offline.1.in" "${pkg_out}/tonnika-offline.1" @ONLY)
configure_file("${pkg_src}/changelog.in" "${pkg_out}/changelog" @ONLY)
configure_file("${pkg_src}/copyright.in" "${pkg_out}/copyright" @ONLY)

# Manual pages and the changelog, compressed as Debian wants them; the measurer's page is made from
# its --help text.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(docs_script "${pkg_src}/docs.py")
add_custom_command(OUTPUT "${pkg_out}/tonnika-measure.1.gz"
    COMMAND Python3::Interpreter "${docs_script}" man-from-help $<TARGET_FILE:tonnika-measure>
            "measure the loudness and peaks of audio files" "${PROJECT_VERSION}" "${TONNIKA_RELEASE_DATE}"
            tonnika-offline "${pkg_out}/tonnika-measure.1.gz"
    DEPENDS tonnika-measure "${docs_script}"
    COMMENT "Writing the manual page of tonnika-measure from its --help" VERBATIM)
set(package_files "${pkg_out}/tonnika-measure.1.gz")
foreach(doc tonnika-offline.1 changelog)
    add_custom_command(OUTPUT "${pkg_out}/${doc}.gz"
        COMMAND Python3::Interpreter "${docs_script}" gzip "${pkg_out}/${doc}" "${pkg_out}/${doc}.gz"
        DEPENDS "${pkg_out}/${doc}" "${docs_script}" VERBATIM)
    list(APPEND package_files "${pkg_out}/${doc}.gz")
endforeach()

# The icon at the sizes desktops look for first, drawn from the one SVG.
set(tonnika_icon_sizes 16 22 24 32 48 64 128 256)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
    foreach(size IN LISTS tonnika_icon_sizes)
        set(png "${pkg_out}/icons/${size}x${size}/${TONNIKA_APP_ID}.png")
        add_custom_command(OUTPUT "${png}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${pkg_out}/icons/${size}x${size}"
            COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${pkg_src}/tonnika-offline.svg"
            DEPENDS "${pkg_src}/tonnika-offline.svg" VERBATIM)
        list(APPEND package_files "${png}")
        install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
    endforeach()
else()
    message(WARNING "rsvg-convert (librsvg2-bin) not found: the icon is installed as SVG only")
endif()
add_custom_target(tonnika_package_files ALL DEPENDS ${package_files})

install(TARGETS tonnika-measure RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# Installed under the name a Linux command has; stripped first when the install strips.
install(TARGETS TonnikaOffline RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(CODE "file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/TonnikaOffline\"
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tonnika-offline\")")
install(FILES "${pkg_out}/${TONNIKA_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${pkg_out}/${TONNIKA_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${pkg_src}/tonnika-offline.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${TONNIKA_APP_ID}.svg")
install(FILES "${pkg_out}/tonnika-offline.1.gz" "${pkg_out}/tonnika-measure.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
# The JSON Schema of the measurer's results, for the pipelines that read them.
install(FILES "${pkg_src}/tonnika-measure-results.schema.json" DESTINATION "${CMAKE_INSTALL_DATADIR}/tonnika-offline")
install(FILES "${pkg_out}/copyright" "${pkg_out}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tonnika-offline")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tonnika-offline)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Orvane Audio")
set(CPACK_PACKAGE_CONTACT "${TONNIKA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "loudness and peak meter for finished audio files")
# The summary above is its first line; CPack indents these and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tonnika Offline reads each audio file it is given from its first sample to
its last, without playing it, and measures momentary, short-term and gated
integrated loudness (ITU-R BS.1770), loudness range (EBU Tech 3342), sample
and true peak per channel, phase correlation, the loudness lost in mono and a
stereo-image picture, and checks them against a delivery target.

The package holds the application and tonnika-measure, a command-line
measurer with JSON, CSV and JSON Lines output for scripts and batch pipelines.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TONNIKA_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the binaries link are found by dpkg-shlibdeps; the X11 ones below the framework
# opens at run time, which no tool can see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxext6, libxrandr2, libxinerama1, libxcursor1, libxrender1")
# The desktop's own file dialog; without it the framework shows a dialog of its own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity")
include(CPack)
