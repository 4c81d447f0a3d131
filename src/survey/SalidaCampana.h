#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <QTextStream>

#include <memory>

// Where "telpavidu evaluar" writes its results, so that no argument and no disk state can lose
// data: the output may not be one of the files the command reads or stores into, and it is
// written aside, every write checked, and put in place only when complete.
namespace campana {

// Why `salida` may not receive the results: it is the campaign file, the case database or one
// of the database's own files (-wal, -shm, -journal), compared as the same file on disk
// whatever path names it. Empty when it may.
QString rechazoSalida(const QString& salida, const QString& archivo, const QString& baseDatos);

class SalidaCampana {
public:
    // An empty `ruta` means the standard output, given as `estandar`.
    SalidaCampana(const QString& ruta, QTextStream& estandar);
    ~SalidaCampana(); // what was not published is removed

    bool abrir();
    bool escribir(const QString& texto);
    // Everything written has reached the disk, or the standard output has taken it all. Call
    // before committing the store: a failure here must leave the store uncommitted.
    bool completar();
    // Gives the finished file its name (after the store was committed).
    bool publicar();
    // Spanish, with the path.
    QString error() const { return error_; }

private:
    bool fallar(const QFileDevice& f);

    QString ruta_;
    QTextStream& estandar_;
    // Results go to a temporary file first: beside the target, or anywhere for the standard
    // output, which takes them only once the run is known to be sound.
    std::unique_ptr<QTemporaryFile> aparte_;
    // A target that is no regular file (a device, a pipe) is written in place: renaming over
    // it would replace it.
    std::unique_ptr<QFile> directo_;
    QString error_;
};

} // namespace campana
