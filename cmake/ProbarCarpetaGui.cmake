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
set(nucleo ${TEMPORAL}/gui/build/CMakeFiles/telpa_nucleo.dir)
file(READ ${nucleo}/DependInfo.cmake fuentes)
file(READ ${nucleo}/flags.make opciones)
if(NOT fuentes MATCHES "src/db/Consulta\\.cpp")
    message(FATAL_ERROR "La biblioteca del núcleo quedó sin sus fuentes (src/db/Consulta.cpp).")
endif()
if(fuentes MATCHES "src/[^/]+/gui/")
    message(FATAL_ERROR "La biblioteca del núcleo recibió fuentes de ventanas.")
endif()
if(opciones MATCHES "QtWidgets")
    message(FATAL_ERROR "La biblioteca del núcleo usa Qt Widgets.")
endif()
file(REMOVE_RECURSE ${TEMPORAL})
