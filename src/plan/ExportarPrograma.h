#pragma once

#include "app/Module1.h"
#include "plan/Exportacion.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace plan {

inline const QString kPlantillaPrograma = QStringLiteral("PostulacionComunal.xlsx");

// The scope shown in the plan window: the captions of its four labels.
struct AmbitoPrograma {
    QString region;
    QString provincia;
    QString comuna;
    QString ano; // application year, appended to the template's title
};

// The commune's programme as stored (InclProgram true), by benefit/cost ratio highest first
// (a project without a ratio last), in sheet "Hoja1" of the template: title and scope, one row
// per project from row 15, bordered, and a bold total line with the sum of the budgets.
// Protected, A1 selected, saved in `carpeta` as
// "Programa comunal <comuna> <año> <fecha hora>.xlsx". A commune without projects in the
// programme gets a message and no file. `plantilla` empty: the shipped template.
ResultadoExportacion exportarPrograma(const AmbitoPrograma& ambito, const QString& carpeta,
                                      const QDateTime& momento,
                                      QSqlDatabase bd = Module1::conexion(),
                                      const QString& plantilla = {});

} // namespace plan
