/*
 * Tests backing up and restoring the SQLite case database against a fresh BaseTemporal per test: a
 * copy taken while another connection holds an open transaction, output places refused before
 * anything is written, a restore that brings back the copy and keeps the replaced database as an
 * automatic backup, foreign files refused, and the pruning of automatic backups. Copies are opened
 * under the name kCopia and a second connection under kOtra, each closed before its test ends. The
 * whole class is skipped when the tests run against PostgreSQL.
 */
#include "BaseTemporal.h"
#include "RegistroPruebas.h"
#include "SalidaPruebas.h"

#include "db/BaseDatos.h"
#include "db/Consulta.h"
#include "db/Respaldo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Connection names reused across tests; each test closes what it opened under them, so the next
// addDatabase or abrirBaseDatos under the same name starts from nothing.
const QString kOtra = QStringLiteral("otra");
const QString kCopia = QStringLiteral("copia");

// Returns -1 when the query cannot run or yields no row, so a failure is told apart from an empty
// table's 0.
int contarProyectos(const QSqlDatabase& bd) {
    db::Consulta q(bd, QStringLiteral("SELECT count(*) FROM InformacionTerreno"));
    return q.ejecutar() && q.siguiente() ? q.valor(0).toInt() : -1;
}

// A failed QVERIFY2 here returns only from this helper: QTest records the failure, but the calling
// test goes on to its next line.
void agregarProyecto(const QSqlDatabase& bd, const QString& calle) {
    QString error;
    QVERIFY2(db::ejecutar(bd,
                          QStringLiteral("INSERT INTO InformacionTerreno (idOficial, CalleCalz)"
                                         " VALUES ('13101', ?)"),
                          {calle}, &error),
             qPrintable(error));
}

} // namespace

class TestRespaldo : public QObject {
    Q_OBJECT

private slots:
    // Runs before every other slot, so skipping here skips the whole class.
    void initTestCase() {
        if (pruebas::probarPostgres())
            QSKIP("copies of a database file; a server is backed up by its own tools");
    }

    // Committed rows still in the write-ahead log are in the copy; another connection's open
    // transaction is not, and does not stop the copy.
    void copiaConTransaccionAbiertaEnOtraConexion() {
        // Three committed rows, so the copy is expected to count 3, not 4.
        BaseTemporal base;
        for (int i = 0; i < 3; ++i)
            agregarProyecto(base.bd(), QStringLiteral("CALLE %1").arg(i));
        {
            // The inner scope makes the handle and the transaction object go out of scope before
            // cerrarBaseDatos(kOtra) removes the connection.
            QSqlDatabase otra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kOtra);
            otra.setDatabaseName(base.ruta);
            QVERIFY(otra.open());
            db::Transaccion t(otra);
            QVERIFY(t.iniciada());
            agregarProyecto(otra, QStringLiteral("SIN CONFIRMAR"));

            const QString destino = base.dir.filePath(QStringLiteral("copia.sqlite"));
            QString error;
            QVERIFY2(db::respaldar(base.bd(), pruebas::salida(destino), &error), qPrintable(error));
            // No temporary file is left beside the destination once the copy has finished.
            QVERIFY(!QFile::exists(destino + QStringLiteral(".respaldando")));

            const db::Apertura a = db::abrirBaseDatos(destino, kCopia);
            QVERIFY2(a.ok, qPrintable(a.error));
            // 3 and not 4: the row added inside the other connection's unconfirmed transaction is
            // not in the copy.
            QCOMPARE(contarProyectos(QSqlDatabase::database(kCopia, false)), 3);
            db::cerrarBaseDatos(kCopia);
        }
        db::cerrarBaseDatos(kOtra);
    }

    // One row asks for a nested folder that is missing, the other for a folder whose owner may not
    // write; motivo is a word the error must contain.
    void carpetaQueNoSePuedeEscribirNoDejaArchivo_data() {
        QTest::addColumn<QString>("carpeta");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("no existe") << QStringLiteral("no/existe") << QStringLiteral("no existe");
        QTest::newRow("solo lectura") << QStringLiteral("cerrada") << QStringLiteral("permiso");
    }
    void carpetaQueNoSePuedeEscribirNoDejaArchivo() {
        QFETCH(QString, carpeta);
        QFETCH(QString, motivo);
        BaseTemporal base;
        const QString dir = base.dir.filePath(carpeta);
        if (carpeta == QLatin1String("cerrada")) {
            QVERIFY(QDir().mkpath(dir));
            // Write permission is taken away; a user who may write anyway makes the row
            // meaningless, hence the skip.
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
            if (QFileInfo(dir).isWritable())
                QSKIP("running as a user who may write anywhere");
        }
        const QString destino = QDir(dir).filePath(QStringLiteral("copia.sqlite"));
        QString error;
        // The guard refuses the place before anything is written.
        QVERIFY(!platform::permitirSalida(destino, {}, &error));
        // The message names the refused path in the platform's own separators.
        QVERIFY2(error.contains(QDir::toNativeSeparators(destino)), qPrintable(error));
        QVERIFY2(error.contains(motivo, Qt::CaseInsensitive), qPrintable(error));
        // Write permission is given back so the folder can be checked and cleaned up like the
        // other row's.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir(dir).entryList(QDir::Files).isEmpty());
    }

    void respaldoSobreLaBaseAbiertaRechazado() {
        BaseTemporal base;
        QString error;
        // The destination is the open database's own file, which the guard refuses.
        QVERIFY(!platform::permitirSalida(base.ruta, {}, &error));
        QVERIFY2(error.contains(QStringLiteral("base de datos de casos")), qPrintable(error));
        // The refused attempt leaves the database as it was, still with no projects.
        QCOMPARE(contarProyectos(base.bd()), 0);
    }

    // A restore brings back what was backed up, keeps the database as it was among the
    // automatic backups, and new projects go on from the restored numbers.
    void restaurarDevuelveLoRespaldado() {
        BaseTemporal base;
        agregarProyecto(base.bd(), QStringLiteral("RESPALDADA"));
        const QString copia = base.dir.filePath(QStringLiteral("copia.sqlite"));
        QString error;
        QVERIFY2(db::respaldar(base.bd(), pruebas::salida(copia), &error), qPrintable(error));
        agregarProyecto(base.bd(), QStringLiteral("POSTERIOR"));
        agregarProyecto(base.bd(), QStringLiteral("POSTERIOR"));

        // A fixed moment makes the name of the automatic backup taken by the restore predictable.
        const QDateTime momento(QDate(2026, 12, 12), QTime(11, 0));
        const db::Restauracion r = db::restaurar(base.bd(), copia, momento);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Only the row backed up remains; the two added afterwards are gone.
        QCOMPARE(contarProyectos(base.bd()), 1);
        agregarProyecto(base.bd(), QStringLiteral("NUEVA"));
        db::Consulta q(base.bd(), QStringLiteral("SELECT max(idProyecto) FROM InformacionTerreno"));
        QVERIFY(q.ejecutar() && q.siguiente());
        // The restored database holds one project, so the new one is numbered 2, not 4 as the
        // three projects before the restore would give.
        QCOMPARE(q.valor(0).toInt(), 2);
        // Releases the query before the connection is used again.
        q.terminar();

        // r.respaldo is the automatic backup of the database as it was just before the restore,
        // with its three projects.
        const db::Apertura a = db::abrirBaseDatos(r.respaldo, kCopia);
        QVERIFY2(a.ok, qPrintable(a.error));
        QCOMPARE(contarProyectos(QSqlDatabase::database(kCopia, false)), 3);
        db::cerrarBaseDatos(kCopia);
    }

    // A file that cannot serve as the case database changes nothing, and no backup is taken.
    void restaurarArchivoAjenoRechazado_data() {
        QTest::addColumn<QByteArray>("contenido"); // empty: an SQLite file made by `sentencia`
        QTest::addColumn<QString>("sentencia");
        QTest::addColumn<QString>("motivo");
        // Rows: a text file, an SQLite file with an unrelated table, and a real copy of the case
        // database marked with a higher user_version.
        QTest::newRow("texto") << QByteArray("NomPolitica;idCasoTipico\n") << QString()
                               << QStringLiteral("no es una base de datos de TelpaVidu");
        QTest::newRow("otra base SQLite")
            << QByteArray() << QStringLiteral("CREATE TABLE Clientes (nombre TEXT)")
            << QStringLiteral("le faltan las tablas");
        QTest::newRow("versión más nueva")
            << QByteArray() << QStringLiteral("PRAGMA user_version = 99")
            << QStringLiteral("versión más reciente");
    }
    void restaurarArchivoAjenoRechazado() {
        QFETCH(QByteArray, contenido);
        QFETCH(QString, sentencia);
        QFETCH(QString, motivo);
        BaseTemporal base;
        agregarProyecto(base.bd(), QStringLiteral("QUEDA"));
        const QString ajeno = base.dir.filePath(QStringLiteral("ajeno.sqlite"));
        if (sentencia.isEmpty()) {
            QFile f(ajeno);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contenido);
        } else {
            QString error;
            if (sentencia.startsWith(QLatin1String("PRAGMA")))
                QVERIFY2(db::respaldar(base.bd(), pruebas::salida(ajeno), &error),
                         qPrintable(error));
            {
                // Scoped so the handle is gone before the connection is closed.
                QSqlDatabase otra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kOtra);
                otra.setDatabaseName(ajeno);
                QVERIFY(otra.open());
                QVERIFY2(db::ejecutar(otra, sentencia, {}, &error), qPrintable(error));
            }
            db::cerrarBaseDatos(kOtra);
        }
        const db::Restauracion r = db::restaurar(base.bd(), ajeno, QDateTime::currentDateTime());
        // A refusal is reported through r.rechazada, with the reason and a statement that nothing
        // changed in r.error.
        QVERIFY(r.rechazada);
        QVERIFY2(r.error.contains(motivo), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("no cambió")), qPrintable(r.error));
        // The one project added before the attempt is still there.
        QCOMPARE(contarProyectos(base.bd()), 1);
        // No backup folder was created, so no backup was taken before the refusal.
        QVERIFY(!QDir(db::carpetaRespaldos(base.ruta)).exists());
        // No temporary file of the restore is left beside the database.
        QVERIFY(!QFile::exists(base.ruta + QStringLiteral(".restaurando")));
    }

    // The last ten complete automatic backups are kept; the oldest go, and so do what killed
    // backups left: an empty file under a backup's name, a dead program's temporary file.
    void respaldosAutomaticosGuardanLosUltimos() {
        BaseTemporal base;
        const QDir carpeta(db::carpetaRespaldos(base.ruta));
        QVERIFY(QDir().mkpath(carpeta.path()));
        // Two leftovers: an empty file with a backup's name dated far ahead, which would sort
        // after every real backup, and a partial temporary file.
        for (const QString& resto :
             {QStringLiteral("CasosTipicos-20991231-235959-importar-campana.sqlite"),
              QStringLiteral("CasosTipicos-20261212-090000-restaurar.sqlite.telpa-999999999-"
                             "aBcDeF.parcial")}) {
            QFile f(carpeta.filePath(resto));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList hechos;
        // Two more backups than are kept, one second apart from 10:00:00, so every name differs
        // and names sort in time order.
        for (int i = 0; i < db::kRespaldosGuardados + 2; ++i) {
            QString error;
            const QDateTime momento(QDate(2026, 12, 12), QTime(10, 0, i));
            QString ruta;
            QVERIFY2(db::respaldoAutomatico(base.bd(), QStringLiteral("restaurar"), momento, &ruta,
                                            &error),
                     qPrintable(error));
            // Automatic backups go to a respaldos folder beside the database.
            QCOMPARE(QFileInfo(ruta).absolutePath(),
                     QFileInfo(base.dir.filePath(QStringLiteral("respaldos"))).absoluteFilePath());
            hechos << QFileInfo(ruta).fileName();
        }
        const QStringList quedan = carpeta.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // The first two made, plus both leftovers, are gone; Hidden is included so a hidden
        // leftover would also make the lists differ.
        QCOMPARE(quedan, hechos.mid(2));
        for (const QString& q : quedan) {
            // Each remaining file opens as a case database, so each is complete.
            const db::Apertura a = db::abrirBaseDatos(carpeta.filePath(q), kCopia);
            QVERIFY2(a.ok, qPrintable(a.error));
            db::cerrarBaseDatos(kCopia);
        }
        // The name is built from the moment and the reason: CasosTipicos-yyyyMMdd-hhmmss-reason.
        QVERIFY(
            hechos.first().startsWith(QStringLiteral("CasosTipicos-20261212-100000-restaurar")));
    }
};

TELPA_PRUEBA(TestRespaldo)
#include "TestRespaldo.moc"
