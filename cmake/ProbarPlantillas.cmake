# Builds the export templates from their sources with the generator and checks that they are,
# byte for byte, the committed ones, so sources and templates cannot drift apart. Run by CTest:
#   cmake -DGENERADOR=<generar_plantillas> -DFUENTES=<source tree> -DTEMPORAL=<scratch folder>
#         -P ProbarPlantillas.cmake
file(REMOVE_RECURSE ${TEMPORAL})
file(MAKE_DIRECTORY ${TEMPORAL})
foreach(nombre FichaProyecto PostulacionComunal)
    set(generada ${TEMPORAL}/${nombre}.xlsx)
    execute_process(
        COMMAND ${GENERADOR} ${FUENTES}/templates/fuente/${nombre}.txt ${generada}
        RESULT_VARIABLE estado OUTPUT_QUIET ERROR_VARIABLE errores)
    if(NOT estado EQUAL 0)
        message(FATAL_ERROR "generar_plantillas falló con ${nombre}: ${errores}")
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E compare_files ${generada} ${FUENTES}/templates/${nombre}.xlsx
        RESULT_VARIABLE distinta)
    if(NOT distinta EQUAL 0)
        message(FATAL_ERROR "templates/${nombre}.xlsx no es lo que da su fuente: regenérela con "
                            "build/tools/generar_plantillas.")
    endif()
endforeach()
file(REMOVE_RECURSE ${TEMPORAL})
