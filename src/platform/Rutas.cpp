#include "platform/Rutas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString buscarArchivoDatos(const QString& nombreRelativo) {
    QStringList carpetas;
    const QString dirExe = QCoreApplication::applicationDirPath();
    carpetas << dirExe << dirExe + QStringLiteral("/../share/telpavidu");
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        carpetas << d + QStringLiteral("/telpavidu");
    for (const QString& carpeta : std::as_const(carpetas)) {
        const QFileInfo f(QDir(carpeta).filePath(nombreRelativo));
        if (f.exists())
            return f.canonicalFilePath();
    }
    return {};
}

QString rutaBaseDatosPredeterminada() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir(dir).filePath(QStringLiteral("TelpaVidu/CasosTipicos.sqlite"));
}

QString carpetaDocumentos() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir(dir).filePath(QStringLiteral("TelpaVidu"));
}

} // namespace platform
