#include "platform/Archivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace platform {

QString motivoArchivo(const QFileDevice& archivo) {
    QString causa;
    switch (archivo.error()) {
    case QFileDevice::PermissionsError:
        causa = QStringLiteral("no hay permiso para escribir ahí (archivo o carpeta de solo "
                               "lectura)");
        break;
    case QFileDevice::ResourceError:
        causa = QStringLiteral("no queda espacio en el disco");
        break;
    case QFileDevice::OpenError:
        causa = QStringLiteral("no se pudo crear el archivo (¿existe la carpeta?)");
        break;
    case QFileDevice::WriteError:
        causa = QStringLiteral("falló la escritura en el disco");
        break;
    case QFileDevice::RenameError:
        causa = QStringLiteral("no se pudo dar su nombre final al archivo");
        break;
    default:
        causa = QStringLiteral("falló la operación con el archivo");
        break;
    }
    const QString detalle = archivo.errorString();
    return detalle.isEmpty() ? causa : causa + QStringLiteral("\nDetalle técnico: ") + detalle;
}

namespace {

// A path with its folder resolved, for files that may not exist yet.
QString canonica(const QString& ruta) {
    const QFileInfo info(ruta);
    const QString carpeta = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (carpeta.isEmpty() ? info.absolutePath() : carpeta) + QLatin1Char('/') + info.fileName();
}

} // namespace

bool mismoArchivo(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return canonica(a) == canonica(b);
}

} // namespace platform
