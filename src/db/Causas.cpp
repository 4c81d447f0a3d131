/*
 * Turns a database driver's error into a Spanish sentence that names a cause the user can act on.
 * causa() sorts an error by the low byte of the driver's native code or, when that code is not a
 * number, by keywords in the engine's message; textoCausa() then gives the sentence. explicar()
 * checks for a server's SQLSTATE causes before the file causes, and both paths add the detail
 * line. causaApertura() looks past the driver's error at the file's first bytes, the free space
 * and the write permissions, which can give a more precise reason.
 */
#include "db/Causas.h"

#include "db/Postgres.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace db {

namespace {

// Primary result codes of the embedded engine, as its driver reports them.
enum Codigo {
    // Compared with the native code after masking it to its low byte, so an extended code whose
    // low byte is 5 counts as kOcupada.
    kOcupada = 5,
    kBloqueada = 6,
    kSoloLectura = 8,
    kEntradaSalida = 10,
    kDanada = 11,
    kLlena = 13,
    kNoSeAbre = 14,
    kNoEsBase = 26,
};

// Below this the disk counts as full: the engine needs room for its journal as well.
constexpr qint64 kEspacioMinimo = 1024 * 1024;

bool sinEspacio(const QString& ruta) {
    const QStorageInfo disco(QFileInfo(ruta).absolutePath());
    // A storage that is invalid or reports a negative count is not counted as full, so an unknown
    // reading never claims a full disk.
    return disco.isValid() && disco.bytesAvailable() >= 0 &&
           disco.bytesAvailable() < kEspacioMinimo;
}

QString textoCausa(Causa c) {
    switch (c) {
    case Causa::Ocupada:
        return QStringLiteral("otro programa está usando la base de datos y la tiene bloqueada; "
                              "espere a que termine o ciérrelo, y vuelva a intentarlo");
    case Causa::SoloLectura:
        return QStringLiteral("no se puede escribir en el archivo o en su carpeta (solo lectura)");
    case Causa::SinEspacio:
        return QStringLiteral("no queda espacio en el disco");
    case Causa::Danada:
        return QStringLiteral("el archivo está dañado");
    case Causa::NoEsBase:
        return QStringLiteral("el archivo no es una base de datos SQLite");
    case Causa::NoSeAbre:
        return QStringLiteral("no se pudo abrir el archivo");
    case Causa::Otra:
        break;
    }
    return QStringLiteral("falló la base de datos");
}

} // namespace

Causa causa(const QSqlError& error) {
    // A server's SQLSTATE has five characters; the file engine's codes are shorter.
    if (error.nativeErrorCode().size() == 5)
        return Causa::Otra;
    bool ok = false;
    // A code such as 13 stays 13 after the mask, while a non-numeric code leaves ok false and
    // falls through to the text checks.
    const int codigo = error.nativeErrorCode().toInt(&ok) & 0xFF;
    if (!ok) {
        // Some paths of the driver give only the engine's message.
        const QString t = error.text();
        // The keywords are tried in this order and the first match decides.
        if (t.contains(QLatin1String("locked")) || t.contains(QLatin1String("busy")))
            return Causa::Ocupada;
        if (t.contains(QLatin1String("disk is full")))
            return Causa::SinEspacio;
        if (t.contains(QLatin1String("readonly")) || t.contains(QLatin1String("read-only")))
            return Causa::SoloLectura;
        if (t.contains(QLatin1String("malformed")))
            return Causa::Danada;
        if (t.contains(QLatin1String("not a database")))
            return Causa::NoEsBase;
        return Causa::Otra;
    }
    switch (codigo) {
    case kOcupada:
    case kBloqueada:
        return Causa::Ocupada;
    case kSoloLectura:
        return Causa::SoloLectura;
    case kLlena:
        return Causa::SinEspacio;
    case kDanada:
        return Causa::Danada;
    case kNoEsBase:
        return Causa::NoEsBase;
    case kNoSeAbre:
        return Causa::NoSeAbre;
    default:
        return Causa::Otra;
    }
}

QString detalleTecnico(const QString& texto) {
    const QString t = texto.trimmed();
    return t.isEmpty() ? QString() : QStringLiteral("\nDetalle técnico: ") + t;
}

namespace {

// A PostgreSQL server's error, by its SQLSTATE class or its text; empty when it is none of the
// causes a user can act on.
QString causaServidor(const QSqlError& error) {
    // estado stays empty unless the code has five characters, so a file engine's short code can
    // match none of the SQLSTATE tests below.
    const QString estado =
        error.nativeErrorCode().size() == 5 ? error.nativeErrorCode() : QString();
    // Class 08 is a connection exception and 57P an operator intervention such as a shutdown;
    // either means the session is gone.
    if (conexionPerdida(error.text()) || estado.startsWith(QLatin1String("08")) ||
        estado.startsWith(QLatin1String("57P")))
        return QStringLiteral("se perdió la conexión con el servidor de la base de datos");
    if (estado == QLatin1String("53100"))
        return QStringLiteral("no queda espacio en el disco del servidor");
    // A serialization failure, a deadlock and an unavailable lock all come from a concurrent
    // transaction, so a retry can succeed.
    if (estado == QLatin1String("40001") || estado == QLatin1String("40P01") ||
        estado == QLatin1String("55P03"))
        return QStringLiteral("otro usuario estaba cambiando los mismos datos; vuelva a "
                              "intentarlo");
    if (estado == QLatin1String("25006"))
        return QStringLiteral("el servidor solo permite leer esta base de datos");
    if (estado == QLatin1String("42501"))
        return QStringLiteral("el usuario no tiene permiso en el servidor para esta operación");
    return {};
}

} // namespace

// A server cause wins; otherwise the file cause is used. Either way the detail line is left off
// when the driver's text is blank.
QString explicar(const QSqlError& error) {
    const QString servidor = causaServidor(error);
    if (!servidor.isEmpty())
        return servidor + detalleTecnico(error.text());
    return textoCausa(causa(error)) + detalleTecnico(error.text());
}

QString causaApertura(const QString& ruta, const QSqlError& error) {
    const QFileInfo archivo(ruta);
    const QFileInfo carpeta(archivo.absolutePath());
    Causa c = causa(error);
    if (archivo.exists()) {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("no se puede leer el archivo (permisos)");
        const QByteArray cabecera = f.read(16);
        // A zero-length file reads no header and goes on to the checks below instead of being
        // called not a database.
        if (!cabecera.isEmpty() && cabecera != QByteArray("SQLite format 3\0", 16))
            return textoCausa(Causa::NoEsBase);
    }
    // Busy and damaged come straight from the driver and are reported before free space or
    // permissions are looked at.
    if (c == Causa::Ocupada || c == Causa::Danada)
        return textoCausa(c);
    // A full disk or a locked-down place is the usual reason behind a vaguer error.
    if (c == Causa::SinEspacio || sinEspacio(ruta))
        return textoCausa(Causa::SinEspacio);
    if (archivo.exists() && !archivo.isWritable())
        return QStringLiteral("el archivo es de solo lectura");
    if (!carpeta.isWritable())
        return QStringLiteral("la carpeta %1 es de solo lectura (la base de datos necesita "
                              "crear a su lado sus archivos -wal y -shm)")
            .arg(QDir::toNativeSeparators(carpeta.absoluteFilePath()));
    // Reached only when nothing above matched; the I/O code is masked the same way causa() masks
    // it.
    if (c == Causa::Otra && (error.nativeErrorCode().toInt() & 0xFF) == kEntradaSalida)
        return QStringLiteral("falló la lectura o escritura del disco");
    return textoCausa(c);
}

} // namespace db
