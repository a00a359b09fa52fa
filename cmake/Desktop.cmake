# Desktop integration: icons in the hicolor theme, desktop entry, file types, AppStream metainfo,
# man page; install rules and the Debian package.
include(GNUInstallDirs)

# Must match kAppId in src/app/app_identity.h.
set(ZARNMAP_APP_ID org.zarnmap.ZarnMap)
set(ZARNMAP_ICON_SIZES 16 24 32 48 64 128 256)
set(ZARNMAP_DESKTOP_DIR ${PROJECT_BINARY_DIR}/desktop)

add_executable(zarnmap_render_icon scripts/icons/render_icon.cpp)
target_link_libraries(zarnmap_render_icon PRIVATE Qt6::Gui Qt6::Svg)

set(icon_pngs)
foreach(size ${ZARNMAP_ICON_SIZES})
    list(APPEND icon_pngs ${ZARNMAP_DESKTOP_DIR}/icons/${size}x${size}/apps/${ZARNMAP_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
    COMMAND zarnmap_render_icon ${PROJECT_SOURCE_DIR}/assets/icons/zarnmap.svg
        ${ZARNMAP_DESKTOP_DIR}/icons ${ZARNMAP_APP_ID} ${ZARNMAP_ICON_SIZES}
    DEPENDS zarnmap_render_icon ${PROJECT_SOURCE_DIR}/assets/icons/zarnmap.svg
    COMMENT "Drawing the icon at ${ZARNMAP_ICON_SIZES} pixels")

configure_file(assets/desktop/${ZARNMAP_APP_ID}.metainfo.xml.in
    ${ZARNMAP_DESKTOP_DIR}/${ZARNMAP_APP_ID}.metainfo.xml @ONLY)

# The man page is made from --help and --version, in English, so it never drifts from them.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
set(man_page ${ZARNMAP_DESKTOP_DIR}/zarnmap.1.gz)
if(HELP2MAN AND GZIP)
    add_custom_command(OUTPUT ${man_page}
        COMMAND ${CMAKE_COMMAND} -E env LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=en QT_QPA_PLATFORM=offscreen
            ${HELP2MAN} --no-info --section=1 --name "mind-map editor for preparing and giving talks"
            --include ${PROJECT_SOURCE_DIR}/assets/desktop/zarnmap.h2m
            --output ${ZARNMAP_DESKTOP_DIR}/zarnmap.1 $<TARGET_FILE:zarnmap>
        COMMAND ${GZIP} -9nf ${ZARNMAP_DESKTOP_DIR}/zarnmap.1
        DEPENDS zarnmap ${PROJECT_SOURCE_DIR}/assets/desktop/zarnmap.h2m
        COMMENT "Writing the man page from --help")
else()
    message(WARNING "help2man or gzip not found: no man page (install help2man)")
    set(man_page)
endif()
add_custom_target(zarnmap_desktop_data ALL DEPENDS ${icon_pngs} ${man_page})

# The PDF helper is looked for beside the program.
install(TARGETS zarnmap zarnmap-pdf-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES assets/icons/zarnmap.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ZARNMAP_APP_ID}.svg)
foreach(size ${ZARNMAP_ICON_SIZES})
    install(FILES ${ZARNMAP_DESKTOP_DIR}/icons/${size}x${size}/apps/${ZARNMAP_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# File managers show map files with the program's icon.
foreach(type application-x-zarnmap application-x-zarnmap+json)
    install(FILES assets/icons/zarnmap.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes RENAME ${type}.svg)
endforeach()
install(FILES assets/desktop/${ZARNMAP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/desktop/${ZARNMAP_APP_ID}.mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${ZARNMAP_APP_ID}.xml)
install(FILES ${ZARNMAP_DESKTOP_DIR}/${ZARNMAP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
if(man_page)
    install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Debian package: cpack -G DEB in the build folder (scripts/package.sh). Packaging takes what the
# build made; it does not rebuild every test and benchmark first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarnmap)
set(CPACK_PACKAGE_VENDOR "The ZarnMap developers")
set(CPACK_PACKAGE_CONTACT "The ZarnMap developers <zarnmap@zarnmap.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mind-map editor for preparing and giving talks")
set(CPACK_PACKAGE_DESCRIPTION "ZarnMap keeps a library of mind maps for talks: edit them on a canvas,
import map files, OPML and Word outlines, export PDF, PNG and SVG, and present them full-screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION office)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries from what the program links; plugins Qt loads at run time are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins, hunspell-en-us, hunspell-fr")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
