#pragma once

#include "evaluation/Resultado.h"
#include "evaluation/TablaIndicadores.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Fingerprints of what an evaluation reads besides the survey: the unit-cost set and the
// indicator table. A project stores both with its result, so a later change of either is seen by
// comparing two short texts, without evaluating anything again.
namespace evaluation {

// Of a unit-cost set: the key of its row and its seven values.
QString huellaCostos(const QString& clave, const CostosUnitarios& costos);

// Of an indicator table: every column of every row, in any order of the rows.
QString huellaIndicadores(const QList<FilaIndicadores>& filas);

// Of the illustrative table the program ships (its seed).
QString huellaIndicadoresIlustrativos();

// Of the indicator table in use; empty + *error when it cannot be read.
QString huellaTablaIndicadores(const QSqlDatabase& bd, QString* error);

} // namespace evaluation
