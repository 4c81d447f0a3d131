#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace app {

// Version of the program, as the build gives it ("0.1.0").
QString version();

// Text of "Acerca de TelpaVidu", one line each: the name and version first, then what the user
// may need to know about this installation. Add a line here for anything new worth telling.
QStringList lineasAcercaDe();
// The same followed by the data in use: the database file, its schema version and the source
// of the indicator table; the database engine's version beside Qt's.
QStringList lineasAcercaDe(const QSqlDatabase& bd);

} // namespace app
