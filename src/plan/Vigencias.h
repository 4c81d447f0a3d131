#pragma once

#include "survey/Reevaluacion.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

namespace plan {

// The commune's projects (of application year `ano` when given) whose result was computed with
// unit costs or indicators that have changed since, by project number. Empty when every one is
// up to date, and when that cannot be read: the lists are shown either way.
QHash<qint64, survey::Vigencia> vigencias(const QString& nombreComuna, const QSqlDatabase& bd,
                                          std::optional<int> ano = {});

} // namespace plan
