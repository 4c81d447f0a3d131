#pragma once

#include "app/Module1.h"

#include <QSqlDatabase>
#include <QString>

// Removing a stored project: its survey row, indices row and result row go together or not at
// all.
namespace survey {

// Deletes the project's three rows in one transaction. Empty on success; otherwise a Spanish
// reason, and every row stays as it was. A project that is not there (removed meanwhile) is
// told apart: "El proyecto N° … ya no existe."
QString eliminarProyecto(qint64 idProyecto, QSqlDatabase bd = Module1::conexion());

} // namespace survey
