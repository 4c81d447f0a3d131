#pragma once

#include <QSqlError>
#include <QString>

// What went wrong with the database, told as the user should hear it: in Spanish, naming the
// real cause; the driver's own words only on a last line "Detalle técnico: …".
namespace db {

enum class Causa {
    Otra,
    Ocupada,     // another program holds a lock
    SoloLectura, // the file or its folder cannot be written
    SinEspacio,  // the disk is full
    Danada,      // the file is damaged
    NoEsBase,    // the file is not a database
    NoSeAbre,    // the file cannot be opened at all
};

Causa causa(const QSqlError& error);

// The cause of a failed statement or commit as a Spanish sentence, then the detail line.
QString explicar(const QSqlError& error);

// Why the database file at `ruta` cannot serve: the driver's error read together with the file
// itself (its first bytes), its folder and the free space. One Spanish sentence, no detail.
QString causaApertura(const QString& ruta, const QSqlError& error);

// "\nDetalle técnico: …" for a driver text; empty when there is none.
QString detalleTecnico(const QString& texto);

} // namespace db
