/*
 * Turns a failed file operation into a Spanish message for the user, and decides whether two paths
 * name the same file. Path text is compared under ReglasRutas, which reglasDelSistema picks for
 * the platform: backslashes, case and reserved device names apply only when the rules ask for
 * them. mismoArchivo first asks the file system for each file's identity, and only when either
 * file cannot be read does it fall back to comparing canonical paths, so it still answers for
 * files not yet created.
 */
#include "platform/Archivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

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
    // The system's text is appended only when there is one; otherwise the cause stands alone.
    const QString detalle = archivo.errorString();
    return detalle.isEmpty() ? causa : causa + QStringLiteral("\nDetalle técnico: ") + detalle;
}

namespace {

// A path with its folder resolved, for files that may not exist yet.
QString canonica(const QString& ruta) {
    const QFileInfo info(ruta);
    // canonicalFilePath is empty when the folder does not exist, so the absolute path is used
    // instead.
    const QString carpeta = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (carpeta.isEmpty() ? info.absolutePath() : carpeta) + QLatin1Char('/') + info.fileName();
}

#ifdef Q_OS_WIN
// The volume and file number of an existing file or folder (the inode of Windows). The name
// goes as UTF-16: the narrow calls would lose every letter outside the ANSI code page.
bool identidad(const QString& ruta, BY_HANDLE_FILE_INFORMATION* info) {
    // Access 0 opens only for metadata, and FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as
    // well as a file.
    const HANDLE h =
        ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(ruta).utf16()), 0,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // The handle is closed whether or not the query succeeded.
    const bool ok = ::GetFileInformationByHandle(h, info);
    ::CloseHandle(h);
    return ok;
}
#endif

// Windows drops trailing dots and blanks of a name: "casos.sqlite. " is "casos.sqlite".
QString sinPuntosFinales(QString nombre) {
    // "." and ".." are kept whole so the caller can still resolve them; chopping would turn ".."
    // into "".
    if (nombre == QLatin1String(".") || nombre == QLatin1String(".."))
        return nombre;
    while (!nombre.isEmpty() && (nombre.back() == u'.' || nombre.back() == u' '))
        nombre.chop(1);
    return nombre;
}

// '/' separators and no long-path prefix: "\\?\UNC\s\r" is "//s/r", "\\?\C:\a" is "C:/a".
QString sinPrefijos(const QString& ruta, const ReglasRutas& reglas) {
    // Without backslash rules the path is returned untouched, since a backslash is then an
    // ordinary name character.
    if (!reglas.barraInversa)
        return ruta;
    QString r = ruta;
    r.replace(u'\\', u'/');
    // mid(8) drops the eight characters of "//?/UNC/"; the server name then gets its "//" back.
    if (r.startsWith(QLatin1String("//?/UNC/"), Qt::CaseInsensitive))
        return QStringLiteral("//") + r.mid(8);
    if (r.startsWith(QLatin1String("//?/")))
        return r.mid(4);
    return r;
}

} // namespace

ReglasRutas reglasDelSistema() {
#ifdef Q_OS_WIN
    return kReglasWindows;
#else
    return kReglasLinux;
#endif
}

// Example under backslash rules: "\\?\UNC\srv\res\a\..\b." becomes "//srv/res/a/../b.", with root
// "//srv/res" and rest "/a/../b.", which gives "//srv/res/b", case-folded when the rules ignore
// case.
QString rutaComparable(const QString& ruta, const ReglasRutas& reglas) {
    const QString r = sinPrefijos(ruta, reglas);
    // The root stays whole: "//servidor/recurso", "C:" or "" (Linux's "/").
    QString raiz;
    QString resto = r;
    if (reglas.barraInversa && r.startsWith(QLatin1String("//"))) {
        const qsizetype servidor = r.indexOf(u'/', 2);
        const qsizetype recurso = servidor < 0 ? -1 : r.indexOf(u'/', servidor + 1);
        // A UNC path with no third separator is all root, e.g. "//srv/res".
        raiz = recurso < 0 ? r : r.left(recurso);
        resto = recurso < 0 ? QString() : r.mid(recurso);
    } else if (reglas.barraInversa && r.size() >= 2 && r.at(1) == u':' && r.at(0).isLetter()) {
        raiz = r.left(2);
        resto = r.mid(2);
    }
    QStringList partes;
    for (const QString& p : resto.split(u'/', Qt::SkipEmptyParts)) {
        const QString nombre = reglas.barraInversa ? sinPuntosFinales(p) : p;
        // A name made only of dots and blanks is empty after trimming and is skipped.
        if (nombre == QLatin1String(".") || nombre.isEmpty())
            continue;
        if (nombre == QLatin1String("..")) {
            // ".." above the root is dropped, so "C:/.." gives "C:/".
            if (!partes.isEmpty())
                partes.removeLast();
            continue;
        }
        partes << nombre;
    }
    // The root is always followed by '/', so "C:" gives "C:/" and an empty path gives "/".
    const QString limpia = raiz + QLatin1Char('/') + partes.join(u'/');
    return reglas.ignoraMayusculas ? limpia.toCaseFolded() : limpia;
}

bool nombraDispositivo(const QString& ruta, const ReglasRutas& reglas) {
    if (!reglas.nombresDispositivo)
        return false;
    QString r = ruta;
    r.replace(u'\\', u'/');
    // "\\.\" names devices, except a drive spelt through it ("\\.\C:\…").
    if (r.startsWith(QLatin1String("//./")))
        return !(r.size() >= 6 && r.at(4).isLetter() && r.at(5) == u':');
    const QString nombre = sinPrefijos(ruta, reglas).section(u'/', -1);
    // The part before the first dot, without trailing blanks: "nul.txt" and "COM1 " are devices.
    const QString base = nombre.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList reservados = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                           QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                           QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (reservados.contains(base))
        return true;
    // "COM1" and "LPT9" are devices; "COM0" fails the digit test and "COM10" the length of four.
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base.at(3) >= u'1' && base.at(3) <= u'9';
}

bool mismoArchivo(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    BY_HANDLE_FILE_INFORMATION ia{};
    BY_HANDLE_FILE_INFORMATION ib{};
    if (identidad(a, &ia) && identidad(b, &ib))
        return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
               ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
#else
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
    // Reached when either file cannot be opened or queried, e.g. a destination that does not exist
    // yet.
    return mismaRuta(canonica(a), canonica(b), reglasDelSistema());
}

} // namespace platform
