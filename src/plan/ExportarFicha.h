#pragma once

#include "app/Module1.h"
#include "plan/Exportacion.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace plan {

inline const QString kPlantillaFicha = QStringLiteral("FichaProyecto.xlsx");

// The project sheet of project `idProyecto`: sheet "Hoja1" of the template filled with the
// project's identification, survey record, evaluation result and the unit-cost set its
// evaluation used, then protected and saved in `carpeta` as
// "Ficha proyecto <n> <calle> <fecha hora>.xlsx". The project is found by its number, so two
// projects on the same street section are told apart. Nothing is written unless every row was
// found. `plantilla` empty: the shipped template.
ResultadoExportacion exportarFicha(qint64 idProyecto, const QString& carpeta,
                                   const QDateTime& momento, QSqlDatabase bd = Module1::conexion(),
                                   const QString& plantilla = {});

// Key of the unit-cost set of `nivel` ("NACIONAL", "REGIONAL", "PROVINCIAL", otherwise
// communal) for the commune `codigoComuna`.
QString claveCostos(const QString& nivel, const QString& codigoComuna);

} // namespace plan
