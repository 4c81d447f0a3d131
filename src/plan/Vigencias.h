#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

namespace plan {

// What the lists say of each of the commune's projects whose result was computed with unit
// costs or indicators that have changed since ("calculado con costos anteriores"), by project
// number. Empty when every one is up to date, and when that cannot be read: the lists are shown
// either way.
QHash<qint64, QString> textosVigencia(const QString& nombreComuna, const QSqlDatabase& bd);

} // namespace plan
