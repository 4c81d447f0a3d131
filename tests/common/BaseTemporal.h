#pragma once

#include "db/BaseDatos.h"

#include <QTemporaryDir>
#include <QTest>

// A fresh case database, created from the built-in seed in a temporary folder, opened as the
// process connection for the life of the object.
class BaseTemporal {
public:
    BaseTemporal() {
        ruta = dir.filePath(QStringLiteral("CasosTipicos.sqlite"));
        const db::Apertura a = db::abrirBaseDatos(ruta);
        if (!a.ok)
            qFatal("%s", qUtf8Printable(a.error));
    }
    ~BaseTemporal() { db::cerrarBaseDatos(); }
    BaseTemporal(const BaseTemporal&) = delete;
    BaseTemporal& operator=(const BaseTemporal&) = delete;

    QTemporaryDir dir;
    QString ruta;
};
