#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace formatos {

// A path as libzip takes it: on Windows it reads a name as UTF-8 (and widens it itself), where
// Qt's 8-bit name is in the ANSI code page and a name with "ñ" would not open.
inline QByteArray rutaParaZip(const QString& ruta) {
#ifdef Q_OS_WIN
    return ruta.toUtf8();
#else
    return QFile::encodeName(ruta);
#endif
}

} // namespace formatos
