#pragma once

#include "platform/Reloj.h"

#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

// "telpavidu exportar programa|ficha": the plan window's workbooks written from the command
// line, by the same code.
namespace plan {

struct PedidoExportacion {
    QString que;       // "programa" or "ficha"
    QString comuna;    // programme: the commune's 5-digit code
    QString ano;       // programme: application year; empty for the current one
    QString proyecto;  // project sheet: the project number
    QString salida;    // the workbook to write, .xlsx
    QString plantilla; // empty: the shipped template
};

// Writes the workbook to `p.salida`, aside and renamed when complete; on any failure it leaves
// no file (and an existing one as it was). Returns the exit status: 0 written, 1 refused (no
// such commune or project, nothing in the programme), 2 cannot run (arguments, template,
// database, output). Messages in Spanish on `errores`; the path written on `salida`.
int exportarDesdeOrden(const PedidoExportacion& p, const platform::Reloj& reloj,
                       QTextStream& salida, QTextStream& errores, const QSqlDatabase& bd);

// The help's section on the two workbooks.
QString ayudaExportar();

} // namespace plan
