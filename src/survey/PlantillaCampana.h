#pragma once

#include "platform/Salidas.h"

#include <QByteArray>
#include <QString>

// The campaign template PlantillaCampana.xlsx: a sheet "Campaña" headed by the survey columns'
// captions, with drop-down lists and number formats; "Instrucciones" with a filled example row;
// a hidden sheet holding the lists. Built from the survey column table, so it cannot drift
// from what the import accepts.
namespace campana {

inline constexpr const char* kNombrePlantilla = "PlantillaCampana.xlsx";

QByteArray plantilla();
// false + `error` (Spanish, with the path) on failure; the file is written aside first.
bool escribirPlantilla(const platform::SalidaPermitida& salida, QString* error);

} // namespace campana
