# Configures a copy of the source tree that lives inside a folder named "gui" and checks that
# the core library still gets the core sources and no Qt Widgets. Run by CTest:
#   cmake -DFUENTES=<source tree> -DTEMPORAL=<scratch folder> -P ProbarCarpetaGui.cmake
file(REMOVE_RECURSE ${TEMPORAL})
set(copia ${TEMPORAL}/gui/telpavidu)
file(MAKE_DIRECTORY ${copia})
foreach(parte CMakeLists.txt cmake src data templates help dist doc)
    file(COPY ${FUENTES}/${parte} DESTINATION ${copia})
endforeach()
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${copia} -B ${TEMPORAL}/gui/build -DTELPA_PRUEBAS=OFF
    RESULT_VARIABLE estado OUTPUT_QUIET ERROR_VARIABLE errores)
if(NOT estado EQUAL 0)
    message(FATAL_ERROR "No se pudo configurar la copia en ${copia}: ${errores}")
endif()
# The core is three libraries (platform, formats, the rest): none gets a window or Qt Widgets.
set(fuentes "")
set(opciones "")
foreach(biblioteca telpa_plataforma telpa_formatos telpa_nucleo)
    set(carpeta ${TEMPORAL}/gui/build/CMakeFiles/${biblioteca}.dir)
    file(READ ${carpeta}/DependInfo.cmake una)
    file(READ ${carpeta}/flags.make otra)
    string(APPEND fuentes "${una}")
    string(APPEND opciones "${otra}")
endforeach()
if(NOT fuentes MATCHES "src/db/Consulta\\.cpp" OR NOT fuentes MATCHES "src/formats/Libro\\.cpp"
   OR NOT fuentes MATCHES "src/platform/Salidas\\.cpp")
    message(FATAL_ERROR "El núcleo quedó sin sus fuentes (src/db/Consulta.cpp, "
                        "src/formats/Libro.cpp, src/platform/Salidas.cpp).")
endif()
if(fuentes MATCHES "src/[^/]+/gui/")
    message(FATAL_ERROR "El núcleo recibió fuentes de ventanas.")
endif()
if(opciones MATCHES "QtWidgets")
    message(FATAL_ERROR "El núcleo usa Qt Widgets.")
endif()
file(REMOVE_RECURSE ${TEMPORAL})
