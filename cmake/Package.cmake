# The Debian package, made by CPack from this build tree (cpack -G DEB in the build
# folder). The installation folder /usr/lib/shdgl mirrors the staged one: the
# program with data/, set/ and defzt/ beside it, plus the marker that makes the
# program keep each user's data in the user's own data folder.
include(GNUInstallDirs)
set(SHDGL_PKG_DIR ${CMAKE_BINARY_DIR}/packaging)
set(SHDGL_LIBDIR lib/shdgl)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(SHDGL_APP_ID example.qitong_soft.shdgl)

# Icons drawn by the graphic menu's artwork; the man page and changelog compressed
# as Debian keeps them.
set(SHDGL_ICON_STAMP ${SHDGL_PKG_DIR}/hicolor/256x256/apps/shdgl.png)
add_custom_command(OUTPUT ${SHDGL_ICON_STAMP}
  COMMAND shdicon ${SHDGL_PKG_DIR}/hicolor
  DEPENDS shdicon
  COMMENT "Drawing the program's icons")
set(SHDGL_GZIPPED)
foreach(doc shdgl.1 changelog)
  add_custom_command(OUTPUT ${SHDGL_PKG_DIR}/${doc}.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/${doc} > ${SHDGL_PKG_DIR}/${doc}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${doc}
    COMMENT "Compressing ${doc}")
  list(APPEND SHDGL_GZIPPED ${SHDGL_PKG_DIR}/${doc}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${SHDGL_ICON_STAMP} ${SHDGL_GZIPPED})
file(MAKE_DIRECTORY ${SHDGL_PKG_DIR})
file(CREATE_LINK ../${SHDGL_LIBDIR}/shdgl ${SHDGL_PKG_DIR}/shdgl SYMBOLIC)
file(WRITE ${SHDGL_PKG_DIR}/system-install
     "Installed system-wide: each user's data lives in $XDG_DATA_HOME/shdgl.\n")

set(SHDGL_DATA_PERMS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# the program and the child that reads .xls files beside it, as in the staged folder
install(TARGETS shdgl shdxls RUNTIME DESTINATION ${SHDGL_LIBDIR})
install(FILES ${SHDGL_PKG_DIR}/shdgl DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SHDGL_PKG_DIR}/system-install DESTINATION ${SHDGL_LIBDIR} PERMISSIONS ${SHDGL_DATA_PERMS})
install(FILES ${SHDGL_STAGE_DIR}/data/main.mdb DESTINATION ${SHDGL_LIBDIR}/data PERMISSIONS ${SHDGL_DATA_PERMS})
install(FILES ${SHDGL_STAGE_DIR}/defzt/data.mdb ${SHDGL_STAGE_DIR}/defzt/dymb.mdb
        DESTINATION ${SHDGL_LIBDIR}/defzt PERMISSIONS ${SHDGL_DATA_PERMS})
install(DIRECTORY DESTINATION ${SHDGL_LIBDIR}/set)
install(DIRECTORY ${SHDGL_PKG_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES packaging/${SHDGL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${SHDGL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SHDGL_PKG_DIR}/shdgl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${SHDGL_PKG_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/shdgl)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shdgl)
set(CPACK_PACKAGE_VERSION 12.10.01)
set(CPACK_PACKAGE_CONTACT "栖桐软件 <support@qitong-soft.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.qitong-soft.example/)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "delivery note manager for small trading businesses
栖桐送货单管理助手 writes, prints and follows up the delivery notes of a
small trading business: account sets, partners, products and employees,
delivery note entry with suggestions, management, settlement, printing from
editable templates, reconciliation statements and sales statistics.")
# The libraries it links are found by dpkg-shlibdeps; what it loads at run time is
# named here: the Firebird driver of Qt SQL and the embedded engine behind the
# client library, the Chinese translations of Qt's own dialogs,
# the Chinese font and the fonts metric-compatible with those of Windows templates.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-ibase, qt6-translations-l10n, firebird3.0-server-core, fonts-noto-cjk, fonts-liberation2")
include(CPack)
