#pragma once

#include "ServidorPruebas.h"

#include "app/Module1.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A fresh case database, created from the built-in seed in a temporary folder, opened as the
// process connection (which the windows read) for the life of the object. In the test run of
// the PostgreSQL engine it is a database of its own on the test server instead.
class BaseTemporal {
public:
    BaseTemporal() {
        if (pruebas::probarPostgres()) {
            servidor = std::make_unique<pruebas::BasePostgresVacia>(true);
            ruta = servidor->url;
        } else {
            ruta = dir.filePath(QStringLiteral("CasosTipicos.sqlite"));
        }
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
    std::unique_ptr<pruebas::BasePostgresVacia> servidor;
    QString ruta; // the file, or the server address
};
