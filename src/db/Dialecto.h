#pragma once

#include <QString>
#include <QStringList>

// The program's SQL is written once, in the embedded engine's dialect. A PostgreSQL server needs
// a few things said its own way; this is where they are translated.
namespace db {

// `sentencia` as PostgreSQL must read it:
// - the schema's names keep their case only when quoted, so every known table, view, index and
//   column name becomes "Nombre" as the schema spells it ("C+2Efp" included), whatever case the
//   statement wrote it in;
// - in CREATE TABLE and ALTER TABLE: INTEGER PRIMARY KEY AUTOINCREMENT becomes an identity column,
//   a 0/1-checked INTEGER a BOOLEAN, INTEGER a 64-bit BIGINT, REAL a DOUBLE PRECISION (not the
//   server's 4-byte REAL), COLLATE NOCASE is dropped;
// - a boolean column compared with 0 or 1 is compared with FALSE or TRUE;
// - ORDER BY keys without NULLS FIRST/LAST sort nulls as the embedded engine does (smallest);
// - IFNULL( becomes COALESCE(, rowid the server's ctid (its row order, not kept by updates).
// String literals and comments are left as they are.
QString sqlPostgres(const QString& sentencia);

// The same, with the names taken from `esquema` (CREATE and ALTER statements) instead of the
// program's schema.
QString sqlPostgres(const QString& sentencia, const QStringList& esquema);

// Every table, view, index and column name that `esquema` creates, as spelled there.
QStringList nombresDeclarados(const QStringList& esquema);

// The tables that `esquema` creates, in the order it creates them.
QStringList tablasDeclaradas(const QStringList& esquema);

} // namespace db
