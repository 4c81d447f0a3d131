/*
 * Works out where the program's files live. Shipped files are searched in a fixed list of folders,
 * while the user's data and exported documents go into a "TelpaVidu" folder under the platform's
 * standard locations.
 */
#include "platform/Rutas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

// Tries the executable's folder, then ../share/telpavidu beside it, then each generic data
// location; the first match wins and comes back with links and ".." resolved.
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

QString carpetaDatosEn(const QString& carpetaSistema, const QString& personal) {
    // Joined as text: a cleaned path would lose the "//" that begins a share on Linux's rules.
    QString carpeta = carpetaSistema.isEmpty() ? personal : carpetaSistema;
    // Keeps a lone "/" so the root gives "/TelpaVidu"; "/home/u//" becomes "/home/u/TelpaVidu".
    while (carpeta.size() > 1 && carpeta.endsWith(u'/'))
        carpeta.chop(1);
    return carpeta + QStringLiteral("/TelpaVidu");
}

QString carpetaDatos() {
    return carpetaDatosEn(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                          QDir::homePath());
}

QString rutaBaseDatosPredeterminada() {
    return QDir(carpetaDatos()).filePath(QStringLiteral("CasosTipicos.sqlite"));
}

QString carpetaDocumentos() {
    // With no documents folder reported, falls back to the home folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir(dir).filePath(QStringLiteral("TelpaVidu"));
}

} // namespace platform
