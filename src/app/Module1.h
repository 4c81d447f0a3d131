#pragma once

#include <QSqlDatabase>
#include <QString>

// The one database connection of the process, opened at start-up and kept to the end.
namespace Module1 {

inline const QString kNombreConexion = QStringLiteral("TelpaVidu");

// The open connection; invalid before db::abrirBaseDatos has succeeded.
QSqlDatabase conexion();

} // namespace Module1
