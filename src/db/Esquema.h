#pragma once

#include <QStringList>

namespace db {

// Statements that create every table, index and view of the case database.
QStringList sentenciasEsquema();

// Tables and views a file must have to serve as the case database.
QStringList objetosRequeridos();

} // namespace db
