#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

// Reading a case file whole to find damage. Opening a file reads only its header and schema;
// the whole file is read where it may come damaged: a file this user never checked on this
// machine (or one replaced under the same name), a file a program had open when it ended
// without closing it, a file restored or migrated from, and on request ("telpavidu comprobar",
// "Archivo → Comprobar base de datos…").
namespace db {

// The result of reading a file whole.
struct Revision {
    bool hecha = false;    // the check ran: problemas says what it found
    bool servidor = false; // a server's database: only its tables and version were checked
    QStringList problemas; // Spanish, one line per damaged table (or the file's structure)
    QString error;         // Spanish; why the check could not run
    bool sana() const { return hecha && problemas.isEmpty(); }
};

// Reads every page of the open SQLite file `bd` (PRAGMA integrity_check) and, when something is
// wrong, tells which tables are damaged. A server's storage is the server's to check: its
// opening checked the tables and the version, and there is nothing more to tell.
Revision revisarIntegridad(const QSqlDatabase& bd);

// The Spanish report of a check of `nombre` ("el archivo «…»"): sound, or its problems and
// what to do.
QString informeRevision(const Revision& r, const QString& nombre, const QString& rutaBase);

// What this user's programs know of a case file at `ruta`: whether it was checked whole with
// its present identity (a record in the user's data folder, by canonical path, device, inode
// and creation time), and whether a program that had it open ended without closing it (each
// opening holds a locked mark, a file "*.marca" naming the file's canonical path in
// carpetaMarcas(), removed at a clean close; one found unlocked was left by a program that
// ended without closing). Marks are told apart by their locks on Unix only; elsewhere only the
// record counts.
class SeguimientoArchivo {
public:
    explicit SeguimientoArchivo(const QString& ruta);
    ~SeguimientoArchivo(); // the mark of this opening, if taken, is removed
    SeguimientoArchivo(const SeguimientoArchivo&) = delete;
    SeguimientoArchivo& operator=(const SeguimientoArchivo&) = delete;

    // Why the file must be read whole at this opening; empty when its header and schema do.
    QString motivoRevision() const;
    // Records the outcome of a whole reading: a sound file is recorded as checked and the
    // marks of programs that ended without closing it are removed; a damaged one is forgotten,
    // so that it is read whole again next time.
    void revisado(bool sano);
    // Takes the mark of this opening, held until this object goes.
    void marcarAbierto();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Where the marks of open files are kept: "TelpaVidu/abiertas" in the user's data folder.
QString carpetaMarcas();

// The command "telpavidu comprobar": reads the database at `ruta` whole without changing it.
// Exit status 0 sound, 1 problems found (listed on `errores` with what to do), 2 cannot run
// (the file is missing or unreadable, the server cannot be reached).
int comprobarOrden(const QString& ruta, QTextStream& salida, QTextStream& errores);

// The help section of the command.
QString ayudaComprobar();

} // namespace db
