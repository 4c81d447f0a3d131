#pragma once

#include "db/BaseDatos.h"

#include <QSqlDatabase>
#include <QString>

// The one database connection of the process, opened at start-up and kept to the end. Only the
// start-up and the windows read it; they pass it down to the core explicitly.
namespace Module1 {

inline const QString kNombreConexion = QStringLiteral("TelpaVidu");

// Opens (or creates) the case database at `ruta` as the process connection.
db::Apertura abrir(const QString& ruta);

// Closes the process connection (tests reopen another file).
void cerrar();

// The open connection; invalid before abrir() has succeeded.
QSqlDatabase conexion();

} // namespace Module1
