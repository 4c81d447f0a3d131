#pragma once

#include <QSqlDatabase>
#include <QString>

namespace db {

// Schema version kept in PRAGMA user_version; raise it with a migration step.
inline constexpr int kVersionEsquema = 1;

struct Apertura {
    bool ok = false;
    bool creada = false; // true when the file was created from the seed
    QString error;       // Spanish, names the path
};

// Opens the case database at `ruta` as the process connection (Module1), creating it from the
// built-in seed when the file does not exist. A file that cannot serve is left untouched.
Apertura abrirBaseDatos(const QString& ruta);

// Closes and removes the process connection (tests reopen another file).
void cerrarBaseDatos();

// Creates the schema and loads the seed into an empty, open database, in one transaction.
bool crearDesdeSemilla(QSqlDatabase& bd, QString* error);

} // namespace db
