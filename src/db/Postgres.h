#pragma once

#include <QSqlDatabase>
#include <QString>

// Reaching a case database kept on a PostgreSQL server. The password never passes through the
// program: the driver takes it from PGPASSWORD or the user's password file (~/.pgpass).
namespace db {

// A connection address postgresql://usuario@servidor:puerto/base (the user and the port may be
// left out: the user's login name and 5432).
struct DireccionPostgres {
    QString usuario;
    QString servidor;
    int puerto = 5432;
    QString base;

    // "base «telpa» en el servidor 127.0.0.1:5432 (usuario «ana»)": names everything but a
    // password, for messages and titles.
    QString descripcion() const;
};

// Whether `ruta` names a server rather than a file.
bool esDireccionPostgres(const QString& ruta);

// Reads an address; false + a Spanish reason when it is not one. An address that carries a
// password is refused without repeating it.
bool leerDireccion(const QString& ruta, DireccionPostgres* direccion, QString* error);

// Opens `bd` (a QPSQL connection not yet open) on the server; false + a Spanish reason naming the
// cause (server down, login refused, no such database, ...).
bool conectarPostgres(QSqlDatabase& bd, const DireccionPostgres& direccion, QString* error);

// The driver's text about a failed connection or statement, told in Spanish when it is a known
// cause (first line only; a password is never part of it).
QString causaPostgres(const QString& textoDelDriver);

// Whether a driver's error text says the connection to the server was lost.
bool conexionPerdida(const QString& textoDelDriver);

} // namespace db
