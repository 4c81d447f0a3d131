#pragma once

#include "platform/Reloj.h"

#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

// "telpavidu red" and "telpavidu historial": the network's condition per year and every
// inspection of a commune, without a window.
namespace plan {

struct OpcionesRed {
    QString comuna; // five-digit code
    QString ano;    // red: the year of the first sheet or the only year of the CSV; empty: all
    QString salida; // .xlsx or .csv; historial: standard output when empty
};

// The refusal of an output that is neither .xlsx nor .csv, or that the guard refuses; empty
// when it may be written. `obligatoria`: no output is a refusal too.
QString comprobarSalidaRed(const QString& ruta, bool obligatoria);

// Exit status 0 written, 1 refused (no such commune, no inspections, a year not read or not
// inspected), 2 cannot run (output, database). Messages in Spanish on `errores`.
int ordenRed(const OpcionesRed& o, const platform::Reloj& reloj, QTextStream& salida,
             QTextStream& errores, const QSqlDatabase& bd);
int ordenHistorial(const OpcionesRed& o, QTextStream& salida, QTextStream& errores,
                   const QSqlDatabase& bd);

QString ayudaRed();

} // namespace plan
