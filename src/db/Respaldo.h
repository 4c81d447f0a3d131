#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace platform {
class SalidaPermitida;
}

// Backups of the case database taken while it is open: a consistent copy of everything
// committed, even while another connection holds a transaction, written aside and renamed.
namespace db {

// How many automatic backups are kept in the folder beside the database.
inline constexpr int kRespaldosGuardados = 10;

// Writes a copy of the open database `bd` to `destino`: a snapshot of what is committed, even
// while `bd` holds a transaction open. The copy is complete or absent: it is built aside, opened
// and checked whole (a case database that passes the integrity check), synced, and only then
// takes its name. false + a Spanish reason in *error (a full disk, a database that is not a
// file).
bool respaldar(const QSqlDatabase& bd, const platform::SalidaPermitida& destino, QString* error);

// The folder of automatic backups: "respaldos" beside the database file `rutaBase`.
QString carpetaRespaldos(const QString& rutaBase);

// An automatic backup of `bd` before an operation that replaces data, named after the database,
// the moment and `motivo` ("importar-indicadores"), in carpetaRespaldos(), made as respaldar
// does; a name is claimed only by a finished copy, and temporary files of killed backups are
// removed. Only complete backups count: the oldest beyond the last kRespaldosGuardados are
// removed. *ruta receives the backup's path; it stays empty
// for a database server, which the program does not back up (its own tools do). false +
// *error when the backup failed.
bool respaldoAutomatico(const QSqlDatabase& bd, const QString& motivo, const QDateTime& momento,
                        QString* ruta, QString* error);

struct Restauracion {
    bool rechazada = false; // the file cannot serve as the case database
    QString error;          // Spanish; empty when the database was replaced
    QString respaldo;       // the automatic backup of the database as it was
    bool ok() const { return error.isEmpty(); }
};

// Replaces everything in the open database `bd` by the contents of the backup `origen`. The file
// is checked as opening does (a case database of this or an earlier version, undamaged) on a
// working copy brought up to date, which `origen` never is; then the database as it was is
// backed up automatically and replaced in one transaction, so the connection stays open and
// nothing is half restored.
Restauracion restaurar(const QSqlDatabase& bd, const QString& origen, const QDateTime& momento);

} // namespace db
