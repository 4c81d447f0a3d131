#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The migration ladder: how a case database made by an earlier version of the program is
// brought to the current schema when it is opened.
namespace db {

// Schema version of a file made now; kept in the file (PRAGMA user_version for SQLite, the table
// VersionEsquema on a PostgreSQL server).
inline constexpr int kVersionEsquema = 6;

// One rung: brings a file from version `desde` to `desde` + 1. It runs inside the climb's
// transaction and must not commit; false + a Spanish reason in *error stops the climb.
struct PasoMigracion {
    int desde = 0;
    QString descripcion; // Spanish, shown when the step fails
    std::function<bool(const QSqlDatabase& bd, QString* error)> aplicar;
};

// The rungs in order, one per version from 1 up to kVersionEsquema. A new schema change is a
// new rung at the end (and kVersionEsquema one higher); the seed's schema is the top of the
// ladder.
const QList<PasoMigracion>& escaleraMigraciones();

// The version recorded in the file; -1 + error when it cannot be read.
int leerVersion(const QSqlDatabase& bd, QString* error);
bool escribirVersion(const QSqlDatabase& bd, int version, QString* error);

// Climbs from the file's `version` to `hasta` in one transaction: every rung and the new
// version are stored together, or, when a rung fails, nothing and the file is left as it was.
// Files older than the first rung climb from it (version 0 is a file that never recorded one).
bool migrar(const QSqlDatabase& bd, int version, int hasta, const QList<PasoMigracion>& escalera,
            QString* error);

} // namespace db
