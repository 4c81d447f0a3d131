#pragma once

#include "app/Module1.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

// A fresh case database, created from the built-in seed in a temporary folder, opened as the
// process connection (which the windows read) for the life of the object.
class BaseTemporal {
public:
    BaseTemporal() {
        ruta = dir.filePath(QStringLiteral("CasosTipicos.sqlite"));
        const db::Apertura a = Module1::abrir(ruta);
        if (!a.ok)
            qFatal("%s", qUtf8Printable(a.error));
    }
    ~BaseTemporal() { Module1::cerrar(); }
    BaseTemporal(const BaseTemporal&) = delete;
    BaseTemporal& operator=(const BaseTemporal&) = delete;

    // The connection the core functions are given.
    static QSqlDatabase bd() { return Module1::conexion(); }

    QTemporaryDir dir;
    QString ruta;
};
