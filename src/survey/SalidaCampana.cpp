/*
 * Writes a run's results either to a file written aside through platform::EscrituraAparte, or, for
 * the standard output, first to a temporary file that is copied out only in completar(). Calls go
 * abrir(), then escribir() as often as needed, then completar(), then publicar(); each step that
 * fails keeps its Spanish reason in error_ and returns false.
 */
#include "survey/SalidaCampana.h"

#include "platform/Archivos.h"

#include <QDir>
#include <QStringDecoder>

namespace campana {

SalidaCampana::SalidaCampana(std::optional<platform::SalidaPermitida> destino,
                             QTextStream& estandar)
    : estandar_(estandar) {
    if (destino)
        archivo_.emplace(std::move(*destino));
}

SalidaCampana::~SalidaCampana() = default;

namespace {

QString errorEstandar(const QFileDevice& f) {
    return QStringLiteral("No se pudo preparar la salida estándar: %1")
        .arg(platform::motivoArchivo(f));
}

} // namespace

bool SalidaCampana::abrir() {
    if (archivo_) {
        if (!archivo_->abrir())
            error_ = archivo_->error();
        return error_.isEmpty();
    }
    // The XXXXXX part is replaced by QTemporaryFile with a unique name in the system temporary
    // directory.
    espera_ = std::make_unique<QTemporaryFile>(
        QDir::temp().filePath(QStringLiteral("telpavidu-salida-XXXXXX")));
    if (espera_->open())
        return true;
    error_ = errorEstandar(*espera_);
    return false;
}

bool SalidaCampana::escribir(const QString& texto) {
    const QByteArray bytes = texto.toUtf8();
    if (archivo_) {
        if (archivo_->escribir(bytes))
            return true;
        error_ = archivo_->error();
        return false;
    }
    // A short write counts as a failure: only a write of every byte returns true.
    if (espera_->write(bytes) == bytes.size())
        return true;
    error_ = errorEstandar(*espera_);
    return false;
}

bool SalidaCampana::completar() {
    if (archivo_) {
        if (archivo_->completar())
            return true;
        error_ = archivo_->error();
        return false;
    }
    // The standard output takes the results only now, checked write by write.
    if (!espera_->flush() || !espera_->seek(0)) {
        error_ = errorEstandar(*espera_);
        return false;
    }
    // Stateful: a character cut between two pieces is decoded whole.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QByteArray trozo;
    // Copies in pieces of 256 KiB, flushing and checking the stream after each one, so the first
    // piece that cannot be written stops the copy.
    while (!(trozo = espera_->read(256 * 1024)).isEmpty()) {
        estandar_ << QString(utf8(trozo));
        estandar_.flush();
        if (estandar_.status() != QTextStream::Ok) {
            error_ = QStringLiteral("No se pudo escribir en la salida estándar (¿disco lleno "
                                    "o programa receptor cerrado?).");
            return false;
        }
    }
    return true;
}

bool SalidaCampana::publicar() {
    // With the standard output there is no file to rename, so publishing succeeds at once.
    if (!archivo_ || archivo_->publicar())
        return true;
    error_ = archivo_->error();
    return false;
}

} // namespace campana
