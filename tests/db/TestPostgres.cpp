/*
 * Tests the PostgreSQL side of the database layer. It covers how leerDireccion reads connection
 * addresses, and the Spanish messages given for an unreachable server, a missing database and a
 * refused password. It checks how an empty database is seeded and versioned on first use, and how
 * one with a newer version or unrelated tables is refused. It also checks how a dropped session is
 * reopened outside a transaction but not inside one. Tests that need a live server skip unless one
 * is configured. All of them share one connection name, which each closes or removes before the
 * next use.
 */
#include "RegistroPruebas.h"

#include "ServidorPruebas.h"

#include "db/BaseDatos.h"
#include "db/Consulta.h"
#include "db/Postgres.h"

#include <QSqlDatabase>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kConexion = QStringLiteral("prueba-postgres");

// Tries to connect and returns the reason of the failure (empty when it connected).
QString fallaConexion(const QString& direccion) {
    // The address is read first, so a malformed one returns the parser's error without any
    // connection attempt.
    QString error;
    db::DireccionPostgres d;
    if (!db::leerDireccion(direccion, &d, &error))
        return error;
    {
        // The inner scope ends this handle before removeDatabase, since Qt warns when a connection
        // is removed while a handle to it still exists.
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kConexion);
        if (db::conectarPostgres(bd, d, &error))
            error.clear();
        bd.close();
    }
    QSqlDatabase::removeDatabase(kConexion);
    return error;
}

// A local port where nothing listens: one the kernel gave and that is closed again.
int puertoSinServidor() {
    // The zeroed address asks for port 0, so bind gets a free port from the kernel; getsockname
    // reads it back, and closing the socket leaves nothing listening there.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo);
    close(s);
    return ntohs(a.sin_port);
}

} // namespace

class TestPostgres : public QObject {
    Q_OBJECT

private slots:
    // Rows with an empty servidor are addresses that must be rejected; their other columns go
    // unused.
    void direcciones_data() {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<int>("puerto");
        QTest::addColumn<QString>("base");
        QTest::newRow("completa") << "postgresql://ana@db.muni.cl:5433/casos"
                                  << "ana"
                                  << "db.muni.cl" << 5433 << "casos";
        // No user gives an empty one, and no port gives 5432.
        QTest::newRow("puerto y usuario por omisión") << "postgres://10.0.0.5/telpa"
                                                      << ""
                                                      << "10.0.0.5" << 5432 << "telpa";
        // Percent escapes are decoded as UTF-8, and the brackets around an IPv6 host are dropped.
        QTest::newRow("IPv6 y nombres con escapes") << "postgresql://ana%20m@[::1]:6000/casos%C3%B1"
                                                    << "ana m"
                                                    << "::1" << 6000 << QString::fromUtf8("casosñ");
        // An address carrying a password is refused, even an empty one, and the error must not
        // repeat it.
        QTest::newRow("con contraseña") << "postgresql://ana:secreto@db/casos"
                                        << ""
                                        << "" << 0 << "";
        QTest::newRow("contraseña vacía") << "postgresql://ana:@db/casos"
                                          << ""
                                          << "" << 0 << "";
        QTest::newRow("sin base") << "postgresql://ana@db:5432/"
                                  << ""
                                  << "" << 0 << "";
        QTest::newRow("sin servidor") << "postgresql:///casos"
                                      << ""
                                      << "" << 0 << "";
        // Options after the database name are refused rather than ignored.
        QTest::newRow("con opciones") << "postgresql://db/casos?sslmode=disable"
                                      << ""
                                      << "" << 0 << "";
    }

    void direcciones() {
        QFETCH(QString, direccion);
        QFETCH(QString, servidor);
        db::DireccionPostgres d;
        QString error;
        const bool ok = db::leerDireccion(direccion, &d, &error);
        // Success must match whether a server was expected for this row.
        QCOMPARE(ok, !servidor.isEmpty());
        if (!ok) {
            QVERIFY(!error.isEmpty());
            QVERIFY2(!error.contains(QLatin1String("secreto")), qPrintable(error));
            return;
        }
        QTEST(d.usuario, "usuario");
        QCOMPARE(d.servidor, servidor);
        QTEST(d.puerto, "puerto");
        QTEST(d.base, "base");
    }

    // A server that does not listen, a login it refuses, a database it lacks: each says so in
    // Spanish, and a wrong password is never repeated.
    void servidorInalcanzable() {
        const int puerto = puertoSinServidor();
        const db::Apertura a = db::abrirBaseDatos(
            QStringLiteral("postgresql://ana@127.0.0.1:%1/casos").arg(puerto), kConexion);
        QVERIFY(!a.ok);
        // The message names both the database and the server with its port.
        QVERIFY2(
            a.error.contains(QStringLiteral("«casos» en el servidor 127.0.0.1:%1").arg(puerto)),
            qPrintable(a.error));
        QVERIFY2(a.error.contains(QLatin1String("no responde")), qPrintable(a.error));
        // A failed opening leaves no connection registered under the name.
        QVERIFY(!QSqlDatabase::contains(kConexion));
    }

    // An empty database is created and seeded on the first connection; one made by a newer
    // program, or holding tables of something else, is refused and left alone.
    void baseVaciaNuevaYAjena() {
        if (pruebas::servidorPostgres().isEmpty())
            QSKIP("sin servidor PostgreSQL de pruebas (TELPA_PRUEBAS_POSTGRESQL)");
        pruebas::BasePostgresVacia vacia;
        db::Apertura a = db::abrirBaseDatos(vacia.url, kConexion);
        QVERIFY2(a.ok && a.creada, qPrintable(a.error));
        const QSqlDatabase bd = QSqlDatabase::database(kConexion, false);
        db::Consulta c(bd, QStringLiteral("SELECT COUNT(*) FROM Comunas"));
        QVERIFY(c.ejecutar() && c.siguiente());
        // The seeded Comunas table is expected to hold 346 rows.
        QCOMPARE(c.valor(0).toInt(), 346);
        QString error;
        QCOMPARE(db::leerVersion(bd, &error), db::kVersionEsquema);
        // Storing a version beyond the program's own makes the next opening see a database from a
        // newer program.
        QVERIFY(db::escribirVersion(bd, db::kVersionEsquema + 1, &error));
        db::cerrarBaseDatos(kConexion);

        a = db::abrirBaseDatos(vacia.url, kConexion);
        QVERIFY(!a.ok);
        QVERIFY2(a.error.contains(QStringLiteral("más reciente")), qPrintable(a.error));

        // A second empty database gets an unrelated table through conectarPostgres directly, so it
        // is never seeded.
        pruebas::BasePostgresVacia ajena;
        {
            const QString n = QStringLiteral("ajena");
            QSqlDatabase otra = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), n);
            db::DireccionPostgres d;
            QVERIFY(db::leerDireccion(ajena.url, &d, &error));
            QVERIFY(db::conectarPostgres(otra, d, &error));
            QVERIFY(db::ejecutar(otra, QStringLiteral("CREATE TABLE clientes (id INTEGER)"), {},
                                 &error));
            otra.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ajena"));
        a = db::abrirBaseDatos(ajena.url, kConexion);
        QVERIFY(!a.ok);
        QVERIFY2(a.error.contains(QLatin1String("no son de TelpaVidu")), qPrintable(a.error));
    }

    void loginYBaseRechazados() {
        const QString url = qEnvironmentVariable("TELPA_PRUEBAS_POSTGRESQL");
        if (url.isEmpty())
            QSKIP("sin servidor PostgreSQL de pruebas (TELPA_PRUEBAS_POSTGRESQL)");
        // The configured address must connect first; otherwise the failures below would prove
        // nothing.
        QVERIFY2(fallaConexion(url).isEmpty(), qPrintable(fallaConexion(url)));

        QString otra = url;
        // Everything from the last slash on is replaced, swapping the database name for one that
        // does not exist.
        otra.replace(otra.lastIndexOf(u'/'), otra.size(), QStringLiteral("/no_existe"));
        QString error = fallaConexion(otra);
        QVERIFY2(error.contains(QLatin1String("no existe")), qPrintable(error));

        // libpq reads PGPASSWORD. The old value is put back, or the variable unset, before any
        // check, so a failing check cannot leave the wrong password set.
        const QByteArray antes = qgetenv("PGPASSWORD");
        qputenv("PGPASSWORD", "clave-equivocada");
        error = fallaConexion(url);
        if (antes.isNull())
            qunsetenv("PGPASSWORD");
        else
            qputenv("PGPASSWORD", antes);
        QVERIFY2(error.contains(QStringLiteral("rechazó")), qPrintable(error));
        QVERIFY(!error.contains(QLatin1String("clave-equivocada")));
    }

    // A lost session (a server restart, a network cut) is opened again for the next action, but
    // never inside a transaction: what was begun there fails whole.
    void sesionPerdida() {
        if (pruebas::servidorPostgres().isEmpty())
            QSKIP("sin servidor PostgreSQL de pruebas (TELPA_PRUEBAS_POSTGRESQL)");
        // Ends every session of this test database through the administration connection, waiting
        // up to 5000 ms for each to end.
        pruebas::BasePostgresVacia base(true);
        const db::Apertura a = db::abrirBaseDatos(base.url, kConexion);
        QVERIFY2(a.ok, qPrintable(a.error));
        const QSqlDatabase bd = QSqlDatabase::database(kConexion, false);
        const auto cortar = [&] {
            pruebas::administrar({QStringLiteral("SELECT pg_terminate_backend(pid, 5000)"
                                                 " FROM pg_stat_activity WHERE datname = '%1'")
                                      .arg(base.nombre)});
        };
        // Returns -1 when the count cannot be read.
        const auto filas = [&] {
            db::Consulta c(bd, QStringLiteral("SELECT COUNT(*) FROM prueba"));
            return c.ejecutar() && c.siguiente() ? c.valor(0).toInt() : -1;
        };
        const QString insertar = QStringLiteral("INSERT INTO prueba (x) VALUES (?)");
        QString error;
        QVERIFY(db::ejecutar(bd, QStringLiteral("CREATE TABLE prueba (x INTEGER)"), {}, &error));
        {
            db::Transaccion t(bd);
            QVERIFY(t.iniciada());
            QVERIFY(db::ejecutar(bd, insertar, {1}, &error));
            cortar();
            // Inside the transaction, the lost session is reported instead of being reopened, and
            // the commit fails too.
            QVERIFY(!db::ejecutar(bd, insertar, {2}, &error));
            QVERIFY2(error.contains(QStringLiteral("se perdió la conexión")), qPrintable(error));
            QVERIFY(!t.confirmar());
        }
        // The row inserted before the cut is gone, and this count works because the session is
        // reopened outside the transaction.
        QCOMPARE(filas(), 0);

        // A cut before beginning is repaired when the transaction starts.
        cortar();
        {
            db::Transaccion t(bd);
            QVERIFY2(t.iniciada(), qPrintable(t.error()));
            QVERIFY(db::ejecutar(bd, insertar, {3}, &error));
            QVERIFY(t.confirmar());
        }
        // Cutting after the commit shows the row was stored and that reading reconnects again.
        cortar();
        QCOMPARE(filas(), 1);
        db::cerrarBaseDatos(kConexion);
    }
};

TELPA_PRUEBA(TestPostgres)
#include "TestPostgres.moc"
