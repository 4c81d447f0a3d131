#pragma once

#include "platform/Plataforma.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The one guard every output of the program passes, and the one way of writing a file. A writer
// takes a SalidaPermitida, which only permitirSalida makes, so no file is written without the
// guard having refused what would destroy data: a case database or one of its working files,
// the file being read, a folder, a device that would be replaced.
namespace platform {

// A case database whose file (and -wal, -shm, -journal) no output may be, whatever path or link
// names it. Registered when a database is opened or named, for the whole process.
void protegerBaseDatos(const QString& ruta);

// Who named the output: a device or pipe is written into only when the user named it.
enum class Nombrada { PorUsuario, PorPrograma };

class SalidaPermitida;

// The permission to write `ruta`, or a Spanish sentence in *rechazo naming the path and why it
// may not be written: a protected case database or its working files, one of `entradas` (the
// files the operation reads), a folder, a device or other special file that would be replaced,
// a read-only file or a folder where the user may not write. Nothing is opened or created.
std::optional<SalidaPermitida> permitirSalida(const QString& ruta, const QStringList& entradas,
                                              QString* rechazo,
                                              Nombrada nombrada = Nombrada::PorUsuario);

class SalidaPermitida {
public:
    const QString& ruta() const { return ruta_; }
    // An existing character device or pipe the user named (/dev/null, /dev/stdout): written
    // into, never replaced.
    bool enSitio() const { return enSitio_; }

private:
    SalidaPermitida(QString ruta, bool enSitio) : ruta_(std::move(ruta)), enSitio_(enSitio) {}
    friend std::optional<SalidaPermitida> permitirSalida(const QString&, const QStringList&,
                                                         QString*, Nombrada);
    QString ruta_;
    bool enSitio_ = false;
};

// Why a finished file could not take the name of an existing one on Windows, from the
// system's error code: a file another program holds open (a workbook open in Excel) is told
// as such, with what to do.
QString motivoRenombrarWindows(unsigned long codigo);

// The refusal alone (empty when `ruta` may be written), for checks made before anything opens.
QString rechazoSalida(const QString& ruta, const QStringList& entradas = {});

// A file written aside and put in place only when complete: a temporary file beside the target
// (in the temporary folder for a device), flushed and synced, then renamed over the target in
// one step, or copied into the device. What is not published is removed.
class EscrituraAparte {
public:
    explicit EscrituraAparte(SalidaPermitida salida);
    ~EscrituraAparte();
    EscrituraAparte(const EscrituraAparte&) = delete;
    EscrituraAparte& operator=(const EscrituraAparte&) = delete;

    bool abrir();
    // For libraries that write by path (zip, SQLite): the temporary file, empty and existing,
    // and no longer open here (escribir() is then for nothing).
    QString rutaTemporal();
    bool escribir(const QByteArray& bytes);
    // Whatever is at rutaTemporal() has reached the disk; a device has received it.
    bool completar();
    // Gives the finished file its name, replacing an existing file.
    bool publicar();
    // Gives it the name of `otra` only if no file has that name yet (*existia then true).
    bool publicarSinReemplazar(const SalidaPermitida& otra, bool* existia);
    const SalidaPermitida& salida() const { return salida_; }
    // Spanish, with the target's path.
    QString error() const { return error_; }

private:
    bool fallar(const QString& causa);
    bool fallar(const QFileDevice& f);
    bool copiarAlDispositivo();

    SalidaPermitida salida_;
    std::unique_ptr<QFile> temporal_;
    bool publicado_ = false;
    QString error_;
};

// `bytes` written to `salida` aside and renamed. false + *error (Spanish, with the path).
bool escribirArchivo(const SalidaPermitida& salida, const QByteArray& bytes, QString* error);

// A file made by `escribir`, which writes it at the temporary path it receives (false + its own
// *error on failure), then synced and renamed. false + *error.
bool escribirPorRuta(const SalidaPermitida& salida,
                     const std::function<bool(const QString& temporal, QString* error)>& escribir,
                     QString* error);

// Removes the temporary files that programs which ended without publishing them left in
// `carpeta` (a killed backup); those of running programs stay.
void limpiarTemporales(const QString& carpeta);

// Asks the user where to write (the desktop's save dialog, `nombre` proposed) until the guard
// allows the path: a refused path is explained and the dialog comes back for another name; an
// existing file is replaced only when the user says so. Empty when the user cancels.
std::optional<SalidaPermitida> elegirSalida(Plataforma& plataforma, const QString& titulo,
                                            const QString& nombre, const QString& filtro,
                                            const QStringList& entradas = {});

} // namespace platform
