# Desktop integration and the Debian package: `cpack -G DEB` in the build folder after the build.

set(TELPA_ID cl.telpavidu.TelpaVidu)
set(TELPA_MANTENEDOR "Equipo TelpaVidu <maintainers@users.noreply.c-seed-d054dddf.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(telpa_dist ${CMAKE_SOURCE_DIR}/dist)
set(telpa_generados ${CMAKE_BINARY_DIR}/paquete)

# PNG icons are rendered from the one SVG, so the sizes never drift from the drawing.
find_program(TELPA_RSVG rsvg-convert REQUIRED)
set(TELPA_TAMANOS_ICONO 16 24 32 48 64 128 256)
set(telpa_iconos_png)
foreach(lado ${TELPA_TAMANOS_ICONO})
    set(png ${telpa_generados}/iconos/${lado}x${lado}/${TELPA_ID}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${telpa_generados}/iconos/${lado}x${lado}
        COMMAND ${TELPA_RSVG} -w ${lado} -h ${lado} -o ${png} ${telpa_dist}/${TELPA_ID}.svg
        DEPENDS ${telpa_dist}/${TELPA_ID}.svg
        VERBATIM)
    list(APPEND telpa_iconos_png ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${lado}x${lado}/apps)
endforeach()

# Debian wants manual pages and changelogs compressed without a time stamp (-n).
set(telpa_comprimidos)
foreach(par "doc/telpavidu.1|telpavidu.1.gz" "dist/changelog|changelog.gz")
    string(REPLACE "|" ";" par "${par}")
    list(GET par 0 fuente)
    list(GET par 1 destino)
    add_custom_command(OUTPUT ${telpa_generados}/${destino}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${telpa_generados}
        COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/${fuente}
            ${telpa_generados}/${destino}
        DEPENDS ${CMAKE_SOURCE_DIR}/${fuente}
        VERBATIM)
    list(APPEND telpa_comprimidos ${telpa_generados}/${destino})
endforeach()

add_custom_target(telpa_escritorio ALL DEPENDS ${telpa_iconos_png} ${telpa_comprimidos})

# The windows carry the same icon, from the program's resources.
qt_add_resources(telpa_gui "iconos" PREFIX "/iconos" BASE ${telpa_generados}/iconos
    FILES ${telpa_iconos_png})

install(FILES ${telpa_dist}/${TELPA_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${telpa_dist}/${TELPA_ID}.desktop DESTINATION share/applications)
install(FILES ${telpa_dist}/${TELPA_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${telpa_generados}/telpavidu.1.gz DESTINATION share/man/man1)
install(FILES ${telpa_dist}/copyright ${telpa_generados}/changelog.gz
    DESTINATION share/doc/telpavidu)

if(WIN32)
    # The program's icon in Explorer, the Start menu and the installer: the same PNG sizes in
    # one .ico (256 px kept as PNG, as Windows expects), compiled into both executables.
    find_program(TELPA_ICOTOOL icotool REQUIRED)
    set(telpa_ico ${telpa_generados}/telpavidu.ico)
    set(telpa_iconos_ico ${telpa_iconos_png})
    list(POP_BACK telpa_iconos_ico telpa_icono_grande)
    add_custom_command(OUTPUT ${telpa_ico}
        COMMAND ${TELPA_ICOTOOL} -c -o ${telpa_ico} ${telpa_iconos_ico} -r ${telpa_icono_grande}
        DEPENDS ${telpa_iconos_png}
        VERBATIM)
    string(REPLACE "." "," telpa_version_rc "${PROJECT_VERSION}.0")
    file(GENERATE OUTPUT ${telpa_generados}/telpavidu.rc CONTENT
"IDI_ICON1 ICON \"${telpa_ico}\"
1 VERSIONINFO
FILEVERSION ${telpa_version_rc}
PRODUCTVERSION ${telpa_version_rc}
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"340A04B0\"
    BEGIN
      VALUE \"FileDescription\", \"TelpaVidu\"
      VALUE \"ProductName\", \"TelpaVidu\"
      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"
      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x340A, 1200
  END
END
")
    set_source_files_properties(${telpa_generados}/telpavidu.rc PROPERTIES
        OBJECT_DEPENDS ${telpa_ico})
    target_sources(telpavidu PRIVATE ${telpa_generados}/telpavidu.rc)
    target_sources(telpavidu_consola PRIVATE ${telpa_generados}/telpavidu.rc)
else()
    # Relocations resolved at start-up, then read-only (Debian's hardening default).
    target_link_options(telpavidu PRIVATE LINKER:-z,relro LINKER:-z,now)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telpavidu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TELPA_MANTENEDOR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TELPA_MANTENEDOR}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Loaded by Qt at run time (database driver, display, Spanish texts), so the shared-library
# scan cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# The server driver only for a shared PostgreSQL database.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-calc, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"evaluación de pavimentos urbanos y plan comunal de mantenimiento
TelpaVidu aplica la metodología TELPA simplificada de conservación de
pavimentos urbanos, para los profesionales de vialidad de las
municipalidades de Chile: encuesta de terreno de cada tramo de una vía de
hormigón o asfalto, evaluación (índices de estado, tránsito, caso tipo,
acción y política de conservación, indicadores económicos, cantidades de
obra y presupuesto en UF), proyectos guardados en una base de datos de
casos, programa comunal ordenado por la razón beneficio-costo y
exportación de fichas y programa a libros de planilla.
.
Los indicadores económicos incluidos son ilustrativos.")
include(CPack)
