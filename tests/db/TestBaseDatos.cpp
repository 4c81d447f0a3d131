/*
 * Tests opening, creating and migrating the application database through db::abrirBaseDatos and
 * db::migrar. A first open builds the file from the seed; a later open finds it; files that are
 * not SQLite, are empty, are damaged or belong to another, newer schema are refused with a Spanish
 * message and left byte for byte as they were. Older files are brought down to an earlier version
 * by dropping objects and writing a lower version number, then reopened so the migration ladder
 * runs; a failing rung undoes every rung before it. The helpers share the connection name
 * kConexion, which cleanup closes after each test; some tests use BaseTemporal with Module1
 * instead, and the server case is skipped when no PostgreSQL test server is configured.
 */
#include "BaseTemporal.h"
#include "FixturaPlan.h"
#include "RegistroPruebas.h"
#include "ServidorPruebas.h"

#include "db/BaseDatos.h"
#include "db/Consulta.h"
#include "db/Migraciones.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// abrir, conexion, contar and cleanup all use this one name, so the counts read the database abrir
// opened.
const QString kConexion = QStringLiteral("prueba");

QSqlDatabase conexion() {
    // Passing false looks up the named connection without opening it.
    return QSqlDatabase::database(kConexion, false);
}

db::Apertura abrir(const QString& ruta) {
    return db::abrirBaseDatos(ruta, kConexion);
}

// Returns -1 when the statement fails or yields no row, which no count can equal.
int contar(const QString& sentencia) {
    QSqlQuery q(conexion());
    if (!q.exec(sentencia) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// A file that cannot be opened reads as an empty array.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file made from the seed, then taken back to version 1 as files made before the regions'
// index were: without it, nor the record of the indicators' source.
void archivoVersion1(const QString& ruta) {
    // Builds the file at the current version from the seed, then removes what later versions
    // added.
    QVERIFY(abrir(ruta).ok);
    QString error;
    QVERIFY2(db::ejecutar(conexion(), QStringLiteral("DROP INDEX RegionesCodigo"), {}, &error),
             qPrintable(error));
    QVERIFY2(db::ejecutar(conexion(), QStringLiteral("DROP TABLE OrigenIndicadores"), {}, &error),
             qPrintable(error));
    // Writing version 1 makes the next open climb every rung up to kVersionEsquema.
    QVERIFY2(db::escribirVersion(conexion(), 1, &error), qPrintable(error));
    // Back to a rollback journal, so that the file alone holds everything.
    QVERIFY(db::ejecutar(conexion(), QStringLiteral("PRAGMA journal_mode = DELETE"), {}, &error));
    // Closing makes the file complete on disk before its bytes are read.
    db::cerrarBaseDatos(kConexion);
}

// True only when the index exists; a failed count (-1) also gives false.
bool hayIndiceRegiones() {
    return contar(QStringLiteral("SELECT count(*) FROM sqlite_master"
                                 " WHERE type = 'index' AND name = 'RegionesCodigo'")) == 1;
}

} // namespace

class TestBaseDatos : public QObject {
    Q_OBJECT

private slots:
    // Closes the shared connection even after a failed test, so the next test can open it again.
    void cleanup() { db::cerrarBaseDatos(kConexion); }

    void primerInicioCreaLaBaseYLaReabre() {
        QTemporaryDir dir;
        // The sub directory does not exist yet; the open succeeding shows that the missing folders
        // are created.
        const QString ruta = dir.filePath(QStringLiteral("sub/CasosTipicos.sqlite"));
        const db::Apertura primera = abrir(ruta);
        QVERIFY2(primera.ok, qPrintable(primera.error));
        QVERIFY(primera.creada);
        QCOMPARE(contar(QStringLiteral("SELECT count(*) FROM Regiones")), 16);
        QCOMPARE(contar(QStringLiteral("SELECT count(*) FROM Provincias")), 56);
        QCOMPARE(contar(QStringLiteral("SELECT count(*) FROM Comunas")), 346);
        // A new file carries the current schema version in user_version.
        QCOMPARE(contar(QStringLiteral("PRAGMA user_version")), db::kVersionEsquema);
        // Every key the evaluation can build, under each of the three policies.
        QCOMPARE(contar(QStringLiteral("SELECT count(*) FROM IndicesModificados")),
                 (4 * 3 * 5 + 4 * 3 * 4 * 2) * 3);
        // The number of distinct pairs of the first four characters of idCasoTipico and the policy
        // name equals the row count, so no pair repeats: (60 + 96) * 3 = 468.
        QCOMPARE(contar(QStringLiteral("SELECT count(DISTINCT substr(idCasoTipico, 1, 4) ||"
                                       " NomPolitica) FROM IndicesModificados")),
                 (4 * 3 * 5 + 4 * 3 * 4 * 2) * 3);

        // The seed holds one cost row, key 00000; SELECT * returns the costs in the table's column
        // order, the same seven values as the editor's national set in another order.
        QSqlQuery q(conexion());
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM CostosUnitarios")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("00000"));
        const QList<double> esperados{0.25, 1.2, 0.9, 2.2, 0.2, 2.4, 3.2};
        for (int i = 0; i < esperados.size(); ++i)
            QCOMPARE(q.value(i + 1).toDouble(), esperados.at(i));
        QVERIFY(!q.next());
        // The apostrophe is doubled inside the SQL literal.
        QVERIFY(q.exec(QStringLiteral("SELECT Codigo FROM Regiones WHERE NombreRegion = "
                                      "'Libertador General Bernardo O''Higgins'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("06000"));
        QVERIFY(q.exec(QStringLiteral("SELECT Codigo FROM Provincias WHERE idProvincia = '152'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("15200"));
        db::cerrarBaseDatos(kConexion);

        // A second open finds the file, so creada is false.
        const db::Apertura segunda = abrir(ruta);
        QVERIFY2(segunda.ok, qPrintable(segunda.error));
        QVERIFY(!segunda.creada);
        // No file with the .creando suffix is left behind once creation has finished.
        QVERIFY(!QFile::exists(ruta + QStringLiteral(".creando")));
    }

    // Checks column counts and positions of tables and views, including names such as C+2Efp that
    // need quoting.
    void columnasYVistas() {
        QTemporaryDir dir;
        QVERIFY(abrir(dir.filePath(QStringLiteral("c.sqlite"))).ok);
        const QSqlDatabase bd = conexion();
        const QSqlRecord terreno = bd.record(QStringLiteral("InformacionTerreno"));
        QCOMPARE(terreno.count(), 36);
        QCOMPARE(terreno.fieldName(0), QStringLiteral("idProyecto"));
        QCOMPARE(terreno.fieldName(27), QStringLiteral("C+2Efp"));
        QCOMPARE(terreno.fieldName(32), QStringLiteral("LocColect"));
        QCOMPARE(terreno.fieldName(33), QStringLiteral("idTramo"));
        QCOMPARE(terreno.fieldName(35), QStringLiteral("FechaInspeccion"));
        const QSqlRecord resultado = bd.record(QStringLiteral("ResultProcesam"));
        QCOMPARE(resultado.count(), 20);
        QCOMPARE(resultado.fieldName(14), QStringLiteral("Presupuesto"));
        QCOMPARE(resultado.fieldName(17), QStringLiteral("InclProgram"));
        QCOMPARE(resultado.fieldName(19), QStringLiteral("HuellaIndicadores"));
        const QSqlRecord ficha = bd.record(QStringLiteral("InfoFichaProy"));
        QCOMPARE(ficha.count(), 24);
        QCOMPARE(ficha.fieldName(0), QStringLiteral("idProyecto"));
        QCOMPARE(ficha.fieldName(14), QStringLiteral("LocColect"));
        QCOMPARE(ficha.fieldName(23), QStringLiteral("PolSugerida"));
        QVERIFY(
            bd.record(QStringLiteral("ProgrInvComunal")).contains(QStringLiteral("NombreComuna")));

        // Defaults the save and the plan rely on, and both views over one stored project.
        QSqlQuery q(bd);
        // Only the commune key and street are given; lastInsertId returns the generated idProyecto
        // used for the rows that follow.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO InformacionTerreno (idOficial, CalleCalz)"
                                      " VALUES ('11302', 'AV. O''HIGGINS')")));
        const qlonglong id = q.lastInsertId().toLongLong();
        QVERIFY(id > 0);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO InformacionProcesada (idProyecto, P)"
                                      " VALUES (%1, 2.5)")
                           .arg(id)));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO ResultProcesam (idProyecto, Presupuesto)"
                                      " VALUES (%1, 100)")
                           .arg(id)));
        // The view shows the defaults of the unset columns (InclProgram 0, Bacheo 0.0) and the
        // commune name joined from key 11302.
        QVERIFY(q.exec(QStringLiteral("SELECT InclProgram, Bacheo, NombreComuna FROM"
                                      " ProgrInvComunal")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toDouble(), 0.0);
        QCOMPARE(q.value(2).toString(), QStringLiteral("O'Higgins"));
        // The project sheet view takes its region and province names (columns 1 and 2) from the
        // location tables.
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM InfoFichaProy")));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(),
                 QStringLiteral("Aysén del General Carlos Ibáñez del Campo"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Capitán Prat"));
        QCOMPARE(q.value(14).toInt(), 0);
    }

    // Each row writes the given bytes as a database file; the expected reason is part of the
    // message.
    void archivoQueNoSirve_data() {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("no es SQLite") << QByteArray("esto no es una base de datos\n")
                                      << QStringLiteral("no es una base de datos SQLite");
        // SQLite takes an empty file as an empty database, so this case is refused for missing
        // tables.
        QTest::newRow("vacío") << QByteArray() << QStringLiteral("le faltan las tablas");
        // A database whose first page, past the header, was overwritten.
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("d.sqlite"));
        {
            // A separate connection named d builds a valid one-table file; if it fails to open,
            // the query is bound to an invalid database and exec simply fails.
            QSqlDatabase bd =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("d"));
            bd.setDatabaseName(ruta);
            QSqlQuery q(bd.open() ? bd : QSqlDatabase());
            q.exec(QStringLiteral("CREATE TABLE Regiones (a)"));
            bd.close();
        }
        // Removed after the block closes, so no handle to the connection is still alive.
        QSqlDatabase::removeDatabase(QStringLiteral("d"));
        QByteArray danada = leer(ruta);
        // Overwrites bytes 100 to 4095 with 0xFF: the 100-byte SQLite header stays, and the rest
        // of a 4096-byte first page is spoiled (100 + 3996 = 4096).
        danada.replace(100, 3996, QByteArray(3996, '\xFF'));
        // The bytes were read before the temporary directory of this data function is removed.
        QTest::newRow("dañado") << danada << QStringLiteral("el archivo está dañado.");
    }

    // Each bad file must be refused with a message naming its native path and the reason, while
    // the file and connection are left untouched.
    void archivoQueNoSirve() {
        QFETCH(QByteArray, contenido);
        QFETCH(QString, motivo);
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("malo.sqlite"));
        {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contenido);
        }
        const db::Apertura a = abrir(ruta);
        QVERIFY(!a.ok);
        // The path is expected in native separators, as the user would see it.
        QVERIFY2(a.error.contains(QDir::toNativeSeparators(ruta)), qPrintable(a.error));
        QVERIFY2(a.error.contains(motivo), qPrintable(a.error));
        // The engine's own (English) words only on the last line, as a detail.
        const QStringList lineas = a.error.split(QLatin1Char('\n'));
        for (const QString& l : lineas.mid(0, lineas.size() - 1))
            QVERIFY2(!l.contains(QLatin1String("database")), qPrintable(a.error));
        // A refused open must not write to the file.
        QCOMPARE(leer(ruta), contenido);
        // After a refused open the shared connection is not left open.
        QVERIFY(!conexion().isOpen());
    }

    // A file with only a foreign table and user_version 99 is refused as a newer version and left
    // unchanged.
    void otraBaseSinTablasNiVersionMasNueva() {
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("otra.sqlite"));
        {
            QSqlDatabase bd =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("x"));
            bd.setDatabaseName(ruta);
            QVERIFY(bd.open());
            QSqlQuery q(bd);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE Otra (a)")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 99")));
            bd.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("x"));
        const QByteArray antes = leer(ruta);
        const db::Apertura a = abrir(ruta);
        QVERIFY(!a.ok);
        QVERIFY2(a.error.contains(QStringLiteral("versión más reciente")), qPrintable(a.error));
        QCOMPARE(leer(ruta), antes);
    }

    // Opening a file of an earlier version climbs the migration ladder to the current one.
    void archivoAntiguoSeActualiza() {
        // Reopening a version 1 file reaches kVersionEsquema, restores the index and keeps the
        // seeded communes.
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("antigua.sqlite"));
        archivoVersion1(ruta);
        const db::Apertura a = abrir(ruta);
        QVERIFY2(a.ok, qPrintable(a.error));
        QVERIFY(!a.creada);
        QCOMPARE(contar(QStringLiteral("PRAGMA user_version")), db::kVersionEsquema);
        QVERIFY(hayIndiceRegiones());
        QCOMPARE(contar(QStringLiteral("SELECT count(*) FROM Comunas")), 346);
        // Its indicators can only have come from the seed.
        QCOMPARE(contar(QStringLiteral("SELECT Filas FROM OrigenIndicadores WHERE Ilustrativa = 1"
                                       " AND Archivo IS NULL")),
                 468);
        QCOMPARE(contar(QStringLiteral("SELECT count(*) FROM OrigenIndicadores")), 1);
    }

    // A database of version 3, on either engine, gets the indicators' source and the projects'
    // fingerprints; a project stored before has none (its costs are unknown), the illustrative
    // source stays.
    void version3GanaFuenteYHuellas() {
        BaseTemporal base;
        QString error;
        const auto ejecutar = [&](const QString& sentencia) {
            QVERIFY2(db::ejecutar(base.bd(), sentencia, {}, &error), qPrintable(error));
        };
        // Dropping these columns and writing version 3 returns the database to the shape of that
        // version.
        ejecutar(QStringLiteral("ALTER TABLE OrigenIndicadores DROP COLUMN Fuente"));
        ejecutar(QStringLiteral("ALTER TABLE ResultProcesam DROP COLUMN HuellaCostos"));
        ejecutar(QStringLiteral("ALTER TABLE ResultProcesam DROP COLUMN HuellaIndicadores"));
        // One project is stored before the climb, marked as included (the true argument).
        const QList<qint64> ids = fixtura::insertar({fixtura::Proyecto(
            QStringLiteral("13101"), QStringLiteral("AV. ANTIGUA"), 1000, 1.5, true)});
        QVERIFY2(db::escribirVersion(base.bd(), 3, &error), qPrintable(error));
        // Module1 is closed so that opening it again runs the migration.
        Module1::cerrar();

        const db::Apertura a = Module1::abrir(base.ruta);
        QVERIFY2(a.ok, qPrintable(a.error));
        QCOMPARE(db::leerVersion(base.bd(), &error), db::kVersionEsquema);
        db::Consulta q(base.bd(), QStringLiteral("SELECT HuellaCostos, HuellaIndicadores,"
                                                 " InclProgram FROM ResultProcesam"
                                                 " WHERE idProyecto = ?"));
        QVERIFY2(q.ejecutar({ids.first()}) && q.siguiente(), qPrintable(q.error()));
        // The migration leaves the earlier project with both fingerprints NULL, while its
        // inclusion flag of 1 is kept.
        QVERIFY(q.valor(0).isNull());
        QVERIFY(q.valor(1).isNull());
        QCOMPARE(q.valor(2).toInt(), 1);
        db::Consulta o(base.bd(),
                       QStringLiteral("SELECT Ilustrativa, Fuente FROM OrigenIndicadores"));
        QVERIFY2(o.ejecutar() && o.siguiente(), qPrintable(o.error()));
        // The illustrative source stays, with no Fuente.
        QCOMPARE(o.valor(0).toInt(), 1);
        QVERIFY(o.valor(1).isNull());
    }

    // The climb is one transaction: when a rung fails, the rungs before it are undone too, the
    // version stays and the file is as it was.
    void escalonFallidoNoCambiaNada() {
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("antigua.sqlite"));
        archivoVersion1(ruta);
        const QByteArray antes = leer(ruta);
        // The first rung (from 1) recreates the index; the second (from 2) tries to create
        // Regiones, which already exists, and so fails.
        const QList<db::PasoMigracion> escalera{
            {1, QStringLiteral("índice"),
             [](const QSqlDatabase& bd, QString* error) {
                 return db::ejecutar(bd,
                                     QStringLiteral("CREATE INDEX RegionesCodigo"
                                                    " ON Regiones (Codigo)"),
                                     {}, error);
             }},
            {2, QStringLiteral("tabla imposible"),
             [](const QSqlDatabase& bd, QString* error) {
                 return db::ejecutar(bd, QStringLiteral("CREATE TABLE Regiones (a)"), {}, error);
             }},
        };
        {
            // A plain connection under kConexion skips abrirBaseDatos, so no automatic migration
            // runs and contar reads this database.
            QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexion);
            bd.setDatabaseName(ruta);
            QVERIFY(bd.open());
            QString error;
            // The failure names the rung from 2 to 3 and its label; the version stays 1, and the
            // index the first rung built is gone.
            QVERIFY(!db::migrar(bd, 1, 3, escalera, &error));
            QVERIFY2(error.contains(QStringLiteral("de la versión 2 a la 3 (tabla imposible)")),
                     qPrintable(error));
            QCOMPARE(contar(QStringLiteral("PRAGMA user_version")), 1);
            QVERIFY(!hayIndiceRegiones());
            // A ladder that stops short of the target is no climb either.
            QVERIFY(!db::migrar(bd, 1, 3, escalera.mid(0, 1), &error));
            QVERIFY2(error.contains(QStringLiteral("de la versión 2 a la 3")), qPrintable(error));
            QVERIFY(!hayIndiceRegiones());
        }
        // Closed before the file is read, so the comparison sees the file as it is on disk.
        db::cerrarBaseDatos(kConexion);
        QCOMPARE(leer(ruta), antes);
    }

    // A database of version 5, on either engine: every project becomes an inspection of the
    // section its street, carriageway and ends name, of the year and day of its stored date;
    // numbers, ticks, unit costs and budgets stay as they were.
    void version5GanaTramosEInspecciones() {
        BaseTemporal base;
        QString error;
        const auto ejecutar = [&](const QString& sentencia, const QVariantList& valores = {}) {
            QVERIFY2(db::ejecutar(base.bd(), sentencia, valores, &error), qPrintable(error));
        };
        using fixtura::Proyecto;
        // The first two projects share a commune and name the same street, carriageway and ends
        // with different case, accents and spacing; the third has no section data and the fourth
        // is in another commune.
        const QList<qint64> ids = fixtura::insertar(
            {fixtura::tramo(
                 Proyecto(QStringLiteral("13101"), QStringLiteral("AV. MATTA"), 1000, 1.5, true),
                 QStringLiteral("ÚNICA"), QStringLiteral("SAN DIEGO"),
                 QStringLiteral("ARTURO PRAT")),
             fixtura::tramo(
                 Proyecto(QStringLiteral("13101"), QStringLiteral("av.  Matta"), 2000, 2.5, false),
                 QStringLiteral("unica"), QStringLiteral("San Diego"),
                 QStringLiteral("Arturo Prat")),
             Proyecto(QStringLiteral("13101"), QStringLiteral("BANDERA"), 300, 0.5, true),
             Proyecto(QStringLiteral("13114"), QStringLiteral("AV. MATTA"), 400, 1.0, false)});
        // Stored dates are day, month and year in two digits: 15-03-25 becomes year 2025 and day
        // 2025-03-15, while "sin fecha" cannot be read.
        const QStringList guardados{QStringLiteral("15-03-25"), QStringLiteral("02-11-26"),
                                    QStringLiteral("sin fecha"), QStringLiteral("31-12-26")};
        for (int i = 0; i < ids.size(); ++i)
            ejecutar(QStringLiteral("UPDATE InformacionTerreno SET AnoInform = ?"
                                    " WHERE idProyecto = ?"),
                     {guardados.at(i), ids.at(i)});
        // Back to version 5: the projects lose their sections, years and days.
        for (const char* s :
             {"DROP INDEX InformacionTerrenoAno", "DROP INDEX InformacionTerrenoTramo",
              "DROP TABLE Ejecuciones", "ALTER TABLE InformacionTerreno DROP COLUMN idTramo",
              "ALTER TABLE InformacionTerreno DROP COLUMN AnoPostulacion",
              "ALTER TABLE InformacionTerreno DROP COLUMN FechaInspeccion", "DROP TABLE Tramos"})
            ejecutar(QLatin1String(s));
        // A programme budget row, so cuentas also covers that table.
        ejecutar(QStringLiteral("INSERT INTO PresupuestoPrograma (idOficial, Ano, Presupuesto)"
                                " VALUES ('13101', 2026, 5000)"));
        // Row counts of the five tables, with -1 for a failed query, taken before and after the
        // climb.
        const auto cuentas = [&] {
            QList<int> c;
            for (const char* t : {"CostosUnitarios", "PresupuestoPrograma", "InformacionTerreno",
                                  "InformacionProcesada", "ResultProcesam"}) {
                db::Consulta q(base.bd(),
                               QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
                c.append(q.ejecutar() && q.siguiente() ? q.valor(0).toInt() : -1);
            }
            return c;
        };
        const QList<int> antes = cuentas();
        // Version 5 and a closed Module1 make the next open climb from 5.
        QVERIFY2(db::escribirVersion(base.bd(), 5, &error), qPrintable(error));
        Module1::cerrar();

        const db::Apertura a = Module1::abrir(base.ruta);
        QVERIFY2(a.ok, qPrintable(a.error));
        QCOMPARE(db::leerVersion(base.bd(), &error), db::kVersionEsquema);
        // The migration adds and removes no rows in these five tables.
        QCOMPARE(cuentas(), antes);
        // The inclusion ticks keep the values the projects were stored with.
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{1, 0, 1, 0}));
        db::Consulta q(base.bd(),
                       QStringLiteral("SELECT t.idTramo, t.AnoPostulacion, t.FechaInspeccion,"
                                      " s.idOficial, s.CalleCalz, s.IdentifCalz, r.Presupuesto"
                                      " FROM InformacionTerreno t"
                                      " JOIN Tramos s ON s.idTramo = t.idTramo"
                                      " JOIN ResultProcesam r ON r.idProyecto = t.idProyecto"
                                      " WHERE t.idProyecto = ?"));
        // One project's migrated section, year, day, commune, street, carriageway and budget.
        struct Fila {
            qint64 tramo;
            QVariant ano;
            QString fecha;
            QString comuna;
            QString calle;
            QString calzada;
            double presupuesto;
        };
        QList<Fila> filas;
        for (const qint64 id : ids) {
            QVERIFY2(q.ejecutar({id}) && q.siguiente(), qPrintable(q.error()));
            filas.append({q.valor(0).toLongLong(), q.valor(1), q.valor(2).toString(),
                          q.valor(3).toString(), q.valor(4).toString(), q.valor(5).toString(),
                          q.valor(6).toDouble()});
            // Ends the open result so the same prepared query can run again for the next id.
            q.terminar();
        }
        // One section for both spellings of Matta, which shows the later one.
        QCOMPARE(filas.at(0).tramo, filas.at(1).tramo);
        // The shared section shows the second project's spelling, the later one, "av.  Matta" with
        // "unica".
        QCOMPARE(filas.at(0).calle, QStringLiteral("av.  Matta"));
        QCOMPARE(filas.at(0).calzada, QStringLiteral("unica"));
        // Each project of the shared section keeps its own year and day.
        QCOMPARE(filas.at(0).ano.toInt(), 2025);
        QCOMPARE(filas.at(0).fecha, QStringLiteral("2025-03-15"));
        QCOMPARE(filas.at(1).ano.toInt(), 2026);
        QCOMPARE(filas.at(1).fecha, QStringLiteral("2026-11-02"));
        // The budget is unchanged by the migration.
        QCOMPARE(filas.at(0).presupuesto, 1000.0);
        // A date that cannot be read leaves the year and day unknown, the section linked.
        QVERIFY(filas.at(2).ano.isNull());
        // The unreadable date leaves an empty day, while the section is still linked.
        QVERIFY(filas.at(2).fecha.isEmpty());
        QCOMPARE(filas.at(2).calle, QStringLiteral("BANDERA"));
        QCOMPARE(filas.at(3).comuna, QStringLiteral("13114"));
        // The other commune's project gets a section of its own, making three distinct sections in
        // all.
        QVERIFY(filas.at(3).tramo != filas.at(0).tramo);
        QCOMPARE(QSet<qint64>({filas.at(0).tramo, filas.at(2).tramo, filas.at(3).tramo}).size(), 3);

        // A section created now takes a number of its own.
        db::Consulta nuevo(base.bd(),
                           QStringLiteral("INSERT INTO Tramos (idOficial, Clave)"
                                          " VALUES ('13101', 'nueva') RETURNING idTramo"));
        // RETURNING gives the new section's id in the same statement.
        QVERIFY2(nuevo.ejecutar() && nuevo.siguiente(), qPrintable(nuevo.error()));
        // A new id above every migrated one shows that the id sequence was moved past the migrated
        // sections.
        QVERIFY(nuevo.valor(0).toLongLong() >
                std::max({filas.at(0).tramo, filas.at(2).tramo, filas.at(3).tramo}));
    }

    // A database of the version before the programme's budgets gains their table, one budget
    // per commune and year, on a file and on a server.
    void presupuestoDelProgramaAlSubir_data() {
        QTest::addColumn<bool>("servidor");
        QTest::newRow("archivo") << false;
        QTest::newRow("servidor") << true;
    }
    // Runs on a temporary file or, when configured, on an empty PostgreSQL database whose url
    // takes the place of the path.
    void presupuestoDelProgramaAlSubir() {
        QFETCH(bool, servidor);
        QTemporaryDir dir;
        QString ruta = dir.filePath(QStringLiteral("anterior.sqlite"));
        // Kept for the whole test so the server database exists while it runs.
        std::unique_ptr<pruebas::BasePostgresVacia> base;
        if (servidor) {
            // Skips the server row when no test server is set.
            if (pruebas::servidorPostgres().isEmpty())
                QSKIP("sin servidor PostgreSQL de pruebas (TELPA_PRUEBAS_POSTGRESQL)");
            base = std::make_unique<pruebas::BasePostgresVacia>();
            ruta = base->url;
        }
        QVERIFY(abrir(ruta).ok);
        QString error;
        QVERIFY2(
            db::ejecutar(conexion(), QStringLiteral("DROP TABLE PresupuestoPrograma"), {}, &error),
            qPrintable(error));
        // Dropping the budget table and writing version 4 gives the database before the budgets;
        // the reopen below must climb.
        QVERIFY2(db::escribirVersion(conexion(), 4, &error), qPrintable(error));
        db::cerrarBaseDatos(kConexion);

        const db::Apertura a = abrir(ruta);
        QVERIFY2(a.ok && !a.creada, qPrintable(a.error));
        QCOMPARE(db::leerVersion(conexion(), &error), db::kVersionEsquema);
        const QString insertar = QStringLiteral(
            "INSERT INTO PresupuestoPrograma (idOficial, Ano, Presupuesto) VALUES (?, ?, ?)");
        QVERIFY2(
            db::ejecutar(conexion(), insertar, {QStringLiteral("13101"), 2027, 150000.25}, &error),
            qPrintable(error));
        // A second year for the same commune is accepted.
        QVERIFY(db::ejecutar(conexion(), insertar, {QStringLiteral("13101"), 2028, 1.0}, &error));
        // The same commune and year again is refused: one budget per commune and year.
        QVERIFY(!db::ejecutar(conexion(), insertar, {QStringLiteral("13101"), 2027, 1.0}, &error));
        db::Consulta q(conexion(), QStringLiteral("SELECT Presupuesto FROM PresupuestoPrograma"
                                                  " WHERE idOficial = ? AND Ano = ?"));
        QVERIFY(q.ejecutar({QStringLiteral("13101"), 2027}) && q.siguiente());
        // The fractional budget is stored exactly as 150000.25.
        QCOMPARE(q.valor(0).toDouble(), 150000.25);
    }
};

TELPA_PRUEBA(TestBaseDatos)
#include "TestBaseDatos.moc"
