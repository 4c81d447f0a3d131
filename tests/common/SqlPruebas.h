#pragma once

#include "app/Module1.h"
#include "db/Consulta.h"
#include "db/Dialecto.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The tests' own SQL, written once as for the file and run on either engine.
namespace pruebas {

// A QSqlQuery whose statements are read in the connection's dialect (db/Dialecto.h), so a test
// that sets up or inspects rows by hand says it the same way for the file and the server.
class Sql : public QSqlQuery {
public:
    explicit Sql(const QSqlDatabase& bd = Module1::conexion())
        : QSqlQuery(bd), servidor_(db::motor(bd) == db::Motor::PostgreSQL) {}

    bool exec(const QString& sentencia) { return QSqlQuery::exec(traducir(sentencia)); }
    bool exec() { return QSqlQuery::exec(); }
    bool prepare(const QString& sentencia) { return QSqlQuery::prepare(traducir(sentencia)); }

private:
    QString traducir(const QString& s) const { return servidor_ ? db::sqlPostgres(s) : s; }
    bool servidor_;
};

// Makes every `evento` (INSERT, UPDATE or DELETE) on `tabla` fail with `mensaje`, as a full
// disk or a lock would, until quitarFalla(); `condicion`, over NEW or OLD, narrows it to some
// rows. The file takes a trigger; the server a trigger and the function it calls.
inline bool crearFalla(const QString& evento, const QString& tabla, const QString& mensaje,
                       const QString& condicion = {},
                       const QSqlDatabase& bd = Module1::conexion()) {
    Sql q(bd);
    if (db::motor(bd) != db::Motor::PostgreSQL) {
        const QString cuando =
            condicion.isEmpty() ? QString() : QStringLiteral(" WHEN ") + condicion;
        return q.exec(QStringLiteral("CREATE TRIGGER falla BEFORE %1 ON %2%3"
                                     " BEGIN SELECT RAISE(ABORT, '%4'); END")
                          .arg(evento, tabla, cuando, mensaje));
    }
    const QString si = condicion.isEmpty() ? QStringLiteral("TRUE") : condicion;
    return q.exec(QStringLiteral("CREATE FUNCTION falla() RETURNS trigger LANGUAGE plpgsql AS $$"
                                 " BEGIN IF %1 THEN RAISE EXCEPTION '%2'; END IF;"
                                 " RETURN COALESCE(NEW, OLD); END $$")
                      .arg(si, mensaje)) &&
           q.exec(QStringLiteral("CREATE TRIGGER falla BEFORE %1 ON %2 FOR EACH ROW"
                                 " EXECUTE FUNCTION falla()")
                      .arg(evento, tabla));
}

inline bool quitarFalla(const QSqlDatabase& bd = Module1::conexion()) {
    return QSqlQuery(bd).exec(db::motor(bd) == db::Motor::PostgreSQL
                                  ? QStringLiteral("DROP FUNCTION IF EXISTS falla() CASCADE")
                                  : QStringLiteral("DROP TRIGGER IF EXISTS falla"));
}

} // namespace pruebas
