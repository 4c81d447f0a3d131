#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace app {

// What data the program is working on, one line each: the database file, its schema version,
// the source of the indicator table and the versions of Qt and of the database engine.
QStringList lineasDatosEnUso(const QSqlDatabase& bd);

} // namespace app
