#pragma once

// What the fuzz targets share: a Qt application, the input written to a file (the readers
// take a path), and a case database in memory made from the seed, which nothing writes.

#include "db/BaseDatos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void iniciarQt(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
}

// The input as a file; one file per process, rewritten for each input. In memory (/dev/shm)
// where there is one, so a run does not wear the disk.
inline QString escribirEntrada(const std::uint8_t* datos, std::size_t n) {
    static QTemporaryDir dir(QDir("/dev/shm").exists()
                                 ? QStringLiteral("/dev/shm/telpa-fuzz-XXXXXX")
                                 : QDir::tempPath() + "/telpa-fuzz-XXXXXX");
    const QString ruta = dir.filePath(QStringLiteral("entrada"));
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(datos), qint64(n)) != qint64(n)) {
        std::fprintf(stderr, "no se pudo escribir %s\n", qPrintable(ruta));
        std::abort();
    }
    return ruta;
}

// Read-only use: the seed's communes, costs and indicators for the evaluation.
inline QSqlDatabase baseEnMemoria() {
    static const QSqlDatabase bd = [] {
        QSqlDatabase b =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
        b.setDatabaseName(QStringLiteral(":memory:"));
        QString error;
        if (!b.open() || !db::crearDesdeSemilla(b, &error)) {
            std::fprintf(stderr, "semilla: %s\n", qPrintable(error));
            std::abort();
        }
        return b;
    }();
    return bd;
}

} // namespace fuzz
