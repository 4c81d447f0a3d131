#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

// A whole case database copied from one open connection to another, whatever their engines
// (a commune's file to the team's server and back).
namespace db {

struct ResultadoCopia {
    bool ok = false;
    bool rechazada = false; // the destination holds projects and replacing was not asked
    qint64 proyectos = 0;   // projects copied
    QString error;          // Spanish
};

// Copies every table of the schema from `origen` (read as one consistent snapshot) into
// `destino`, in one transaction on `destino`: every row or none. Project numbers are kept and
// the destination's next number follows the highest one. A destination that already holds
// projects is refused unless `reemplazar`; its rows are then replaced. Both databases are at the
// current schema version (opening brings them there).
ResultadoCopia copiarBase(const QSqlDatabase& origen, const QSqlDatabase& destino, bool reemplazar);

// After rows were stored with project or section numbers of their own: the server's next number
// follows the highest one (the file's AUTOINCREMENT does this by itself).
bool ajustarNumeracion(const QSqlDatabase& bd, QString* error);

// Why `migrar` may not copy `origen` into `destino` (the same database twice; a destination
// file the output guard refuses); empty when it may. Nothing is opened.
QString rechazoMigrar(const QString& origen, const QString& destino);

// The command "telpavidu migrar ORIGEN DESTINO [--reemplazar]": each a file path or a server
// address, the destination created when missing. Exit status 0 copied, 1 refused (the
// destination holds projects), 2 cannot run (a database cannot be opened, the copy failed).
int migrarBase(const QString& origen, const QString& destino, bool reemplazar, QTextStream& salida,
               QTextStream& errores);

// The help section of the command.
QString ayudaMigrar();

} // namespace db
