#pragma once

#include "db/BaseDatos.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTest>
#include <QUrl>

// The PostgreSQL server of the test command (scripts/con-postgresql.sh), when there is one.
namespace pruebas {

// Its address, postgresql://telpa@127.0.0.1:PUERTO/telpa_pruebas; empty without a server.
inline QString servidorPostgres() {
    return qEnvironmentVariable("TELPA_PRUEBAS_POSTGRESQL");
}

// Whether this run tests the server rather than the file (CTest registers the suites that use a
// database once per engine and says which here).
inline bool probarPostgres() {
    return qEnvironmentVariable("TELPA_PRUEBAS_MOTOR") == QLatin1String("postgresql");
}

// Runs administrative statements on the server's own test database.
inline void administrar(const QStringList& sentencias) {
    const QString nombre = QStringLiteral("pruebas-administracion");
    {
        const QUrl url(servidorPostgres());
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nombre);
        bd.setHostName(url.host());
        bd.setPort(url.port(5432));
        bd.setUserName(url.userName());
        bd.setDatabaseName(url.path().mid(1));
        if (!bd.open())
            qFatal("servidor de pruebas: %s", qUtf8Printable(bd.lastError().text()));
        QSqlQuery q(bd);
        for (const QString& s : sentencias)
            if (!q.exec(s))
                qFatal("servidor de pruebas: %s: %s", qUtf8Printable(s),
                       qUtf8Printable(q.lastError().text()));
        bd.close();
    }
    QSqlDatabase::removeDatabase(nombre);
}

inline QString direccionDe(const QString& base) {
    QUrl u(servidorPostgres());
    u.setPath(QLatin1Char('/') + base);
    return u.toString();
}

// A database of this process created and seeded by the program on its first connection, then
// copied for each test: seeding it over the network for every test would take most of the run.
inline QString plantillaSembrada() {
    static const QString nombre = [] {
        const QString n =
            QStringLiteral("telpa_%1_plantilla").arg(QCoreApplication::applicationPid());
        administrar({QStringLiteral("CREATE DATABASE %1").arg(n)});
        const QString conexion = QStringLiteral("pruebas-plantilla");
        const db::Apertura a = db::abrirBaseDatos(direccionDe(n), conexion);
        db::cerrarBaseDatos(conexion);
        if (!a.ok || !a.creada)
            qFatal("plantilla de pruebas: %s", qUtf8Printable(a.error));
        qAddPostRoutine([] {
            administrar({QStringLiteral("DROP DATABASE IF EXISTS telpa_%1_plantilla WITH (FORCE)")
                             .arg(QCoreApplication::applicationPid())});
        });
        return n;
    }();
    return nombre;
}

// A database of its own on the test server for the life of the object: empty, or a copy of
// the seeded one.
class BasePostgresVacia {
public:
    explicit BasePostgresVacia(bool sembrada = false) {
        if (servidorPostgres().isEmpty())
            qFatal("no hay servidor PostgreSQL de pruebas (TELPA_PRUEBAS_POSTGRESQL)");
        static QAtomicInt contador;
        nombre = QStringLiteral("telpa_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(contador.fetchAndAddOrdered(1));
        administrar({sembrada ? QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                                    .arg(nombre, plantillaSembrada())
                              : QStringLiteral("CREATE DATABASE %1").arg(nombre)});
        url = direccionDe(nombre);
    }
    ~BasePostgresVacia() {
        administrar({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nombre)});
    }
    BasePostgresVacia(const BasePostgresVacia&) = delete;
    BasePostgresVacia& operator=(const BasePostgresVacia&) = delete;

    QString nombre;
    QString url;
};

} // namespace pruebas
