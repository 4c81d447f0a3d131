#include "survey/SalidaCampana.h"

#include "platform/Archivos.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <cstdio>

namespace campana {

QString rechazoSalida(const QString& salida, const QString& archivo, const QString& baseDatos) {
    if (salida.isEmpty())
        return {};
    if (platform::mismoArchivo(salida, archivo))
        return QStringLiteral("La salida «%1» es el mismo archivo de campaña: se perdería la "
                              "campaña. Elija otro archivo para los resultados.")
            .arg(QDir::toNativeSeparators(salida));
    return platform::rechazoSalidaBase(salida, baseDatos, QStringLiteral("los resultados"));
}

SalidaCampana::SalidaCampana(const QString& ruta, QTextStream& estandar)
    : ruta_(ruta), estandar_(estandar) {}

SalidaCampana::~SalidaCampana() = default;

bool SalidaCampana::fallar(const QFileDevice& f) {
    error_ = QStringLiteral("No se pudo escribir la salida «%1»: %2")
                 .arg(ruta_.isEmpty() ? QStringLiteral("salida estándar")
                                      : QDir::toNativeSeparators(ruta_),
                      platform::motivoArchivo(f));
    return false;
}

bool SalidaCampana::abrir() {
    const QFileInfo destino(ruta_);
    if (!ruta_.isEmpty() && destino.exists() && !destino.isFile()) {
        directo_ = std::make_unique<QFile>(ruta_);
        return directo_->open(QIODevice::WriteOnly) || fallar(*directo_);
    }
    aparte_ = std::make_unique<QTemporaryFile>(
        ruta_.isEmpty() ? QDir::temp().filePath(QStringLiteral("telpavidu-salida-XXXXXX"))
                        : ruta_ + QStringLiteral(".XXXXXX"));
    return aparte_->open() || fallar(*aparte_);
}

bool SalidaCampana::escribir(const QString& texto) {
    QFileDevice& f = directo_ ? static_cast<QFileDevice&>(*directo_) : *aparte_;
    const QByteArray bytes = texto.toUtf8();
    return f.write(bytes) == bytes.size() || fallar(f);
}

bool SalidaCampana::completar() {
    if (directo_)
        return directo_->flush() || fallar(*directo_);
    if (!aparte_->flush() || ::fsync(aparte_->handle()) != 0)
        return fallar(*aparte_);
    if (!ruta_.isEmpty())
        return true;
    // The standard output takes the results only now, checked write by write.
    if (!aparte_->seek(0))
        return fallar(*aparte_);
    QByteArray trozo;
    while (!(trozo = aparte_->read(256 * 1024)).isEmpty()) {
        estandar_ << QString::fromUtf8(trozo);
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
    if (directo_ || ruta_.isEmpty())
        return true;
    aparte_->close();
    // A temporary file is private to its owner; results are an ordinary document.
    aparte_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // rename(2) replaces the target in one step; the temporary file's own rename would refuse
    // an existing one.
    if (::rename(QFile::encodeName(aparte_->fileName()).constData(),
                 QFile::encodeName(ruta_).constData()) != 0) {
        error_ = QStringLiteral("No se pudo dar su nombre a la salida «%1».")
                     .arg(QDir::toNativeSeparators(ruta_));
        return false;
    }
    aparte_->setAutoRemove(false);
    return true;
}

} // namespace campana
