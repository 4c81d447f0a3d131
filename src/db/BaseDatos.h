#pragma once

#include "db/Migraciones.h"

#include <QSqlDatabase>
#include <QString>

namespace db {

// How long a statement waits for another program's write to end before it gives up.
inline constexpr int kEsperaOcupadaMs = 10000;

struct Apertura {
    bool ok = false;
    bool creada = false; // true when the file (or server database) was created from the seed
    QString error;       // Spanish, names the path
};

// How much of an existing file opening reads.
enum class Revisar {
    SiHaceFalta, // its header and schema; the whole file when it may come damaged (db/Revision.h)
    Siempre,     // the whole file: a file to copy from
};

// Opens the case database at `ruta` as the connection named `conexion`, creating it from the
// built-in seed when the file does not exist and bringing an older file up to the current schema
// (the migration ladder). A file that cannot serve is left untouched and no connection remains.
// `ruta` may also be a server address postgresql://usuario@servidor:puerto/base: an empty
// database there is created and seeded in one transaction, the same way.
Apertura abrirBaseDatos(const QString& ruta, const QString& conexion,
                        Revisar revisar = Revisar::SiHaceFalta);

// What makes an open file unfit to serve as the case database (not SQLite, tables missing, a
// newer schema, damaged), reading it whole; empty when it can serve. `version` receives its
// schema version.
QString comprobarArchivo(const QSqlDatabase& bd, int* version);

// The same from the header and the schema only (the version and the tables and views), without
// reading the file whole.
QString comprobarEsquema(const QSqlDatabase& bd, int* version);

// Closes and removes the named connection.
void cerrarBaseDatos(const QString& conexion);

// Creates the schema and loads the seed into an empty, open database, in one transaction.
bool crearDesdeSemilla(const QSqlDatabase& bd, QString* error);

} // namespace db
