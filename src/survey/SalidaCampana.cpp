#include "survey/SalidaCampana.h"

#include "platform/Archivos.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace campana {

namespace {

// The same file on disk: same device and inode, whichever path or link names it.
bool mismoArchivo(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return false;
}

// A path with its folder resolved, for files that may not exist yet.
QString canonica(const QString& ruta) {
    const QFileInfo info(ruta);
    const QString carpeta = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (carpeta.isEmpty() ? info.absolutePath() : carpeta) + QLatin1Char('/') + info.fileName();
}

bool coincide(const QString& a, const QString& b) {
    return mismoArchivo(a, b) || canonica(a) == canonica(b);
}

} // namespace

QString rechazoSalida(const QString& salida, const QString& archivo, const QString& baseDatos) {
    if (salida.isEmpty())
        return {};
    const QString nativa = QDir::toNativeSeparators(salida);
    if (coincide(salida, archivo))
        return QStringLiteral("La salida «%1» es el mismo archivo de campaña: se perdería la "
                              "campaña. Elija otro archivo para los resultados.")
            .arg(nativa);
    if (coincide(salida, baseDatos))
        return QStringLiteral("La salida «%1» es la base de datos de casos: se perderían todos "
                              "sus proyectos. Elija otro archivo para los resultados.")
            .arg(nativa);
    for (const char* sufijo : {"-wal", "-shm", "-journal"})
        if (coincide(salida, baseDatos + QLatin1String(sufijo)))
            return QStringLiteral("La salida «%1» es un archivo de trabajo de la base de datos "
                                  "de casos: la dañaría. Elija otro archivo para los resultados.")
                .arg(nativa);
    return {};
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
