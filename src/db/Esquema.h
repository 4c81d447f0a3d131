#pragma once

#include <QStringList>

namespace db {

// Statements that create every table, index and view of the case database.
QStringList sentenciasEsquema();

// Tables and views a file must have to serve as the case database.
QStringList objetosRequeridos();

// The one-row table saying where the indicator table in use came from.
QString tablaOrigenIndicadores();
// Records the indicator table as the built-in illustrative one, unless a source is recorded.
QString origenIlustrativo();

// The budget typed for a commune's programme, one per commune and application year.
QString tablaPresupuestoPrograma();

// The network's sections: one per commune and comparison key (formatos::claveTramo), with the
// spelling last used. Every project is one inspection of a section for an application year.
QString tablaTramos();
// Works done: the year a project was executed and its actual cost in UF, when given.
QString tablaEjecuciones();
// The sections' and years' indexes of InformacionTerreno.
QStringList indicesInspecciones();

} // namespace db
