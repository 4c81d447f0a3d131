#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <optional>

// The one way core code reaches the case database: statements with bound values, errors told
// in Spanish by their cause (db::explicar), and transactions that roll back unless confirmed.
namespace db {

// The engine behind a connection. SQL that only one engine understands (PRAGMA, rowid, ...)
// asks here first. Statements for a PostgreSQL server are written as for the file and
// translated on the way (db/Dialecto.h).
enum class Motor { SQLite, PostgreSQL, Otro };
Motor motor(const QSqlDatabase& bd);
// The engine and its version, "SQLite 3.40.1" or "PostgreSQL 15.18"; the driver's name for
// another engine.
QString versionMotor(const QSqlDatabase& bd);

// Whether statements can run on `bd`: open, or a server connection whose session was lost and
// is opened again here (never inside a transaction, whose statements went with the session).
bool conectada(QSqlDatabase bd);

// A stored number; none for null and for a value that is not a number.
std::optional<double> numero(const QVariant& valor);

// A table or column name as SQL text: quoted when it is not a plain identifier ("C+2Efp").
QString identificador(const QString& nombre);

// A statement prepared once on `bd` and run with values bound by position, never spliced into
// its text; its rows are read forward only. Booleans are bound as bool (a server takes no 0/1
// for them); an INSERT that needs its new key says RETURNING and reads it as a row. A failure is
// kept in error() and makes every later step fail too, so a caller may check once at the end.
class Consulta {
public:
    Consulta(const QSqlDatabase& bd, const QString& sentencia);

    // Runs the statement with `valores` bound to its placeholders in order; it may be run again
    // with other values. False when it (or the preparation) failed.
    bool ejecutar(const QVariantList& valores = {});
    // Moves to the next row: false at the end and when the read failed (then !ok()).
    bool siguiente();
    QVariant valor(int columna) const { return q_.value(columna); }
    // Columns of the result.
    int columnas() const;
    // Names and types of the result's columns.
    QSqlRecord registro() const { return q_.record(); }
    // Releases the rows still unread, so the connection can commit or run the next statement.
    void terminar() { q_.finish(); }

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    // The driver's own error behind error(), for telling its cause.
    QSqlError errorSql() const { return q_.lastError(); }

private:
    QSqlDatabase bd_;
    QSqlQuery q_;
    QString error_;
    // Run as is on a server: a statement it cannot prepare (CREATE, ALTER, ...), or a SELECT
    // with nothing to bind, one round trip instead of three (prepare, run, release).
    QString directa_;
    bool lectura_ = false; // directa_ is a SELECT: run again in a new session if it was lost
};

// Runs one statement with bound values and reads no rows; false + a Spanish reason in *error.
bool ejecutar(const QSqlDatabase& bd, const QString& sentencia, const QVariantList& valores,
              QString* error);

// A write transaction that begins when constructed, taking the write lock at once so that
// another writer is waited for (up to the connection's busy timeout) instead of failing at the
// first write; and is rolled back when it goes out of scope,
// unless confirmar() committed it. Declare it before the statements it encloses, so they are
// released first.
class Transaccion {
public:
    explicit Transaccion(QSqlDatabase bd);
    ~Transaccion();
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

    // Whether the transaction could begin; if not, error() says why.
    bool iniciada() const { return iniciada_; }
    // Commits; false + error() when the commit failed (everything is rolled back then).
    bool confirmar();
    const QString& error() const { return error_; }

private:
    QSqlDatabase bd_;
    bool iniciada_ = false;
    bool confirmada_ = false;
    QString error_;
};

} // namespace db
