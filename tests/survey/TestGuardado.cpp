/*
 * Tests the saving of an evaluated survey section through survey::guardarProyecto and
 * survey::guardarProyectos. A save writes the section's data and its evaluation result into
 * InformacionTerreno, InformacionProcesada and ResultProcesam on Module1::conexion(). init gives
 * each test function, and each data row, a fresh BaseTemporal database that cleanup drops, and a
 * fixed clock makes the stored report date constant. The helpers build a concrete record and a
 * matching result that tests copy and alter, read a saved row back by idProyecto, and count the
 * rows of the three tables. Together the tests check column values, rounding, quantities per
 * action, project numbering, and that a failed single or batch save leaves no rows.
 */
#include "BaseTemporal.h"
#include "Dobles.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "app/Module1.h"
#include "db/CopiaBase.h"
#include "survey/Guardado.h"

#include <QSqlRecord>
#include <QTest>

#include <memory>

namespace {

using evaluation::Resultado;

// A concrete section of Santiago, evaluated with crack sealing.
RegistroEncuesta hormigon() {
    // Baseline section that the tests copy and change one field at a time, so the expected columns
    // below follow from these values; for example, Rugosidad comes back upper-cased as 2 ALGO
    // RUGOSO.
    RegistroEncuesta r;
    // A comuna code that the save accepts; codes 00000 and 99999 are refused as unknown in
    // falloNoDejaFilas and lote.
    r.idOficial = QStringLiteral("13101");
    r.localidad = QStringLiteral("CENTRO");
    r.calleCalz = QStringLiteral("AV. MATTA");
    r.identifCalz = QStringLiteral("NORTE");
    r.inicioTramo = QStringLiteral("SAN DIEGO");
    r.finTramo = QStringLiteral("SANTA ROSA");
    r.largTramo = 120.5;
    r.anchoTramo = 7;
    r.noPistas = 2;
    r.grieFisu = 4;
    r.noLosas = 60;
    r.anchoLosas = 3.5;
    r.largoLosas = 4;
    r.baches = 5; // the hidden asphalt survey goes in as it stands
    r.rugosidad = QStringLiteral("2 Algo Rugoso");
    r.vlFp = 1200;
    r.cMas2ePp = 3;
    r.locColect = false;
    return r;
}

// Result paired with hormigon(); its pavement must agree with the record's, or the save asks for a
// new evaluation (see falloNoDejaFilas). Several fields are single precision, which is why P and
// Presupuesto are checked for how they are stored.
Resultado resultadoHormigon() {
    Resultado r;
    r.hormigon = true;
    r.indiceGr = 12;
    r.c1 = 2;
    r.c2 = 1.5f;
    r.p = 2.3f;
    r.tmda = 17000;
    r.vp = 850;
    r.claveCasoTipo = QStringLiteral("3221");
    r.casoTipo = QStringLiteral("322");
    r.polSugerida = evaluation::kAccionSelloGrietas;
    r.nomPolitica = evaluation::kPoliticaBasica;
    r.referidoPol = QStringLiteral("A");
    // Stored rounded to a whole number, 1234.5 becomes 1235.
    r.bna = 1234.5;
    r.bc = 1.75;
    r.tir = 0.125;
    // Read through cantidadesPorAccion: crack sealing stores the 1st value as SelloJunt; slab
    // replacement stores the 2nd and 3rd as SelloJunt and ReemplLosas; concrete repaving stores
    // the 4th as RepavHCV; asphalt sealing stores the 5th as SelloSuperf; overlay stores the 6th
    // as Recapado; both of those also store the 7th as Bacheo; asphalt repaving stores the 8th as
    // RepavAsf.
    r.cantidades = {241, 120, 35, 843.5, 10, 20, 30, 40};
    // A budget of 12.5 is saved as 13.
    r.presupuesto = 12.5f;
    r.nivelCostos = evaluation::kNivelRegional;
    return r;
}

// Returns the first row of `tabla` with that idProyecto as a column-name map. The table name is
// put into the text because it cannot be bound, while the id is bound. On a failed query or no row
// the map is empty, so value() gives an invalid QVariant and the comparison fails instead of
// crashing.
QVariantMap fila(const QString& tabla, qint64 id) {
    pruebas::Sql q;
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE idProyecto = ?").arg(tabla));
    q.addBindValue(id);
    QVariantMap m;
    if (!q.exec() || !q.next())
        return m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i), q.value(i));
    return m;
}

// Gives -1 when the count query returns no row, which tells a failed query apart from an empty
// table.
int cuenta(const QString& tabla) {
    pruebas::Sql q;
    q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla));
    return q.next() ? q.value(0).toInt() : -1;
}

// The order is InformacionTerreno, InformacionProcesada, ResultProcesam; lists such as {3, 2, 2}
// compare in that order.
QList<int> cuentas() {
    return {cuenta(QStringLiteral("InformacionTerreno")),
            cuenta(QStringLiteral("InformacionProcesada")),
            cuenta(QStringLiteral("ResultProcesam"))};
}

} // namespace

class TestGuardado : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;
    // A constant clock, so that AnoInform can be compared with a fixed string.
    platform::RelojFijo reloj{QDateTime(QDate(2008, 7, 7), QTime(9, 0))};

private slots:
    void init() { base = std::make_unique<BaseTemporal>(); }
    void cleanup() { base.reset(); }

    // Every column of the three rows of a concrete section.
    void seccionHormigon() {
        const survey::Guardado g =
            survey::guardarProyecto(hormigon(), resultadoHormigon(), reloj, Module1::conexion());
        QVERIFY2(g.ok(), qPrintable(g.error));

        const QVariantMap t = fila(QStringLiteral("InformacionTerreno"), g.idProyecto);
        QCOMPARE(t.value("idOficial").toString(), QStringLiteral("13101"));
        QCOMPARE(t.value("Localidad").toString(), QStringLiteral("CENTRO"));
        QCOMPARE(t.value("AnoInform").toString(), QStringLiteral("07-07-08"));
        QCOMPARE(t.value("CalleCalz").toString(), QStringLiteral("AV. MATTA"));
        QCOMPARE(t.value("IdentifCalz").toString(), QStringLiteral("NORTE"));
        QCOMPARE(t.value("LargTramo").toDouble(), 120.5);
        QCOMPARE(t.value("TipoPav").toString(), QStringLiteral("HORMIGÓN"));
        // A concrete section stores rutting as --, whatever the record holds, while seccionAsfalto
        // shows that an asphalt section keeps the text it was given.
        QCOMPARE(t.value("Ahuellam").toString(), QStringLiteral("--"));
        QCOMPARE(t.value("Rugosidad").toString(), QStringLiteral("2 ALGO RUGOSO"));
        QCOMPARE(t.value("baches").toDouble(), 5.0);
        QCOMPARE(t.value("VLfp").toDouble(), 1200.0);
        // The column name holds a plus sign, matching the cMas2ePp field.
        QCOMPARE(t.value("C+2Epp").toDouble(), 3.0);
        QCOMPARE(t.value("LocColect").toInt(), 0);

        const QVariantMap p = fila(QStringLiteral("InformacionProcesada"), g.idProyecto);
        QCOMPARE(p.value("IndiceGr").toDouble(), 12.0);
        QCOMPARE(p.value("C2").toDouble(), 1.5);
        // The result leaves c3 unset on concrete, so the column is NULL; the asphalt section
        // stores 1.5.
        QVERIFY(p.value("C3").isNull());
        // As the panel shows it, not the single's binary tail 2.2999999523.
        QCOMPARE(p.value("P").toDouble(), 2.3);
        QCOMPARE(p.value("TMDA").toDouble(), 17000.0);
        QCOMPARE(p.value("CasoTipo").toString(), QStringLiteral("322"));
        QCOMPARE(p.value("PolSugerida").toString(), evaluation::kAccionSelloGrietas);

        const QVariantMap r = fila(QStringLiteral("ResultProcesam"), g.idProyecto);
        QCOMPARE(r.value("PolMantenc").toString(), evaluation::kAccionSelloGrietas);
        QCOMPARE(r.value("ReferidoPol").toString(), QStringLiteral("A"));
        // AnoPol, Seleccionado and InclProgram are not set in the inputs, so the save itself gives
        // year 1, marks the row selected and leaves it out of the program.
        QCOMPARE(r.value("AnoPol").toString(), QStringLiteral("1"));
        QCOMPARE(r.value("BNA").toDouble(), 1235.0); // shown grouped
        QCOMPARE(r.value("BC").toDouble(), 1.75);
        QCOMPARE(r.value("TIR").toDouble(), 0.125);
        QCOMPARE(r.value("Presupuesto").toDouble(), 13.0);
        QCOMPARE(r.value("CostosUnitarios").toString(), evaluation::kNivelRegional);
        QCOMPARE(r.value("Seleccionado").toInt(), 1);
        QCOMPARE(r.value("InclProgram").toInt(), 0);
    }

    void seccionAsfalto() {
        // The record and the result are both switched to asphalt, so that the pavement check
        // passes.
        RegistroEncuesta e = hormigon();
        e.hormigon = false;
        e.ahuellam = QStringLiteral("5,1 a 10 mm");
        Resultado r = resultadoHormigon();
        r.hormigon = false;
        r.c3 = 1.5f;
        // An empty TIR is stored as NULL rather than as zero.
        r.tir.reset();
        r.polSugerida = evaluation::kAccionSelloAsfaltico;
        const survey::Guardado g = survey::guardarProyecto(e, r, reloj, Module1::conexion());
        QVERIFY2(g.ok(), qPrintable(g.error));
        QCOMPARE(fila(QStringLiteral("InformacionTerreno"), g.idProyecto).value("Ahuellam"),
                 QVariant(QStringLiteral("5,1 a 10 mm")));
        QCOMPARE(fila(QStringLiteral("InformacionTerreno"), g.idProyecto).value("TipoPav"),
                 QVariant(QStringLiteral("ASFALTO")));
        QCOMPARE(fila(QStringLiteral("InformacionProcesada"), g.idProyecto).value("C3"),
                 QVariant(1.5));
        QVERIFY(fila(QStringLiteral("ResultProcesam"), g.idProyecto).value("TIR").isNull());
    }

    // Quantity columns SelloJunt, ReemplLosas, RepavHCV, SelloSuperf, Recapado, Bacheo,
    // RepavAsf by pavement and action. The result holds 241 (basic sealing), 120 (sealing
    // with slabs), 35, 843.5, 10, 20, 30, 40.
    void cantidadesPorAccion_data() {
        QTest::addColumn<bool>("esHormigon");
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QList<double>>("esperado");
        QTest::newRow("sello de grietas")
            << true << evaluation::kAccionSelloGrietas << QList<double>{241, 0, 0, 0, 0, 0, 0};
        QTest::newRow("reemplazo de losas")
            << true << evaluation::kAccionReemplazoLosas << QList<double>{120, 35, 0, 0, 0, 0, 0};
        QTest::newRow("repavimentación hormigón")
            << true << evaluation::kAccionRepavimentacion << QList<double>{0, 0, 843.5, 0, 0, 0, 0};
        // An action outside the known ones stores no quantity at all.
        QTest::newRow("otra acción hormigón")
            << true << QStringLiteral("MANTENCIÓN RUTINARIA") << QList<double>{0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("sello asfáltico")
            << false << evaluation::kAccionSelloAsfaltico << QList<double>{0, 0, 0, 10, 0, 30, 0};
        QTest::newRow("recapado") << false << evaluation::kAccionRecapadoAsfaltico
                                  << QList<double>{0, 0, 0, 0, 20, 30, 0};
        QTest::newRow("repavimentación asfalto")
            << false << evaluation::kAccionRepavimentacion << QList<double>{0, 0, 0, 0, 0, 0, 40};
    }
    // Record and result get the same pavement, so that the only variable is the action.
    void cantidadesPorAccion() {
        QFETCH(bool, esHormigon);
        QFETCH(QString, accion);
        QFETCH(QList<double>, esperado);
        RegistroEncuesta e = hormigon();
        e.hormigon = esHormigon;
        Resultado r = resultadoHormigon();
        r.hormigon = esHormigon;
        r.polSugerida = accion;
        const survey::Guardado g = survey::guardarProyecto(e, r, reloj, Module1::conexion());
        QVERIFY2(g.ok(), qPrintable(g.error));
        const QVariantMap f = fila(QStringLiteral("ResultProcesam"), g.idProyecto);
        QList<double> guardado;
        // Same order as the esperado lists.
        for (const char* c : {"SelloJunt", "ReemplLosas", "RepavHCV", "SelloSuperf", "Recapado",
                              "Bacheo", "RepavAsf"})
            guardado << f.value(QLatin1String(c)).toDouble();
        QCOMPARE(guardado, esperado);
    }

    // The single-precision budget is rounded to whole units: 12.5 goes up to 13 and 12.49 goes
    // down to 12, while 98765.4 becomes about 98765.398 as a float and is still saved as 98765.
    void presupuestoRedondeado_data() {
        QTest::addColumn<float>("presupuesto");
        QTest::addColumn<double>("guardado");
        QTest::newRow("12,5") << 12.5f << 13.0;
        QTest::newRow("12,49") << 12.49f << 12.0;
        QTest::newRow("miles") << 98765.4f << 98765.0;
    }
    void presupuestoRedondeado() {
        QFETCH(float, presupuesto);
        QFETCH(double, guardado);
        Resultado r = resultadoHormigon();
        r.presupuesto = presupuesto;
        const survey::Guardado g =
            survey::guardarProyecto(hormigon(), r, reloj, Module1::conexion());
        QVERIFY2(g.ok(), qPrintable(g.error));
        QCOMPARE(fila(QStringLiteral("ResultProcesam"), g.idProyecto).value("Presupuesto"),
                 QVariant(guardado));
    }

    // Project numbers come from the database and go past 32 767 without trouble.
    void numerosDeProyecto() {
        // A row put in by hand with id 40000; ajustarNumeracion must move the numbering past it,
        // so that the next save gets 40001.
        pruebas::Sql q;
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO InformacionTerreno (idProyecto, idOficial) VALUES (40000, '13101')")));
        QString error;
        QVERIFY2(db::ajustarNumeracion(Module1::conexion(), &error), qPrintable(error));
        const survey::Guardado a =
            survey::guardarProyecto(hormigon(), resultadoHormigon(), reloj, Module1::conexion());
        const survey::Guardado b =
            survey::guardarProyecto(hormigon(), resultadoHormigon(), reloj, Module1::conexion());
        QVERIFY2(a.ok() && b.ok(), qPrintable(a.error + b.error));
        QCOMPARE(a.idProyecto, qint64(40001));
        QCOMPARE(b.idProyecto, qint64(40002));
        // The row inserted by hand exists only in InformacionTerreno, hence three rows there and
        // two in each of the other tables.
        QCOMPARE(cuentas(), (QList<int>{3, 2, 2}));
        // The number of a deleted project is not given again.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM InformacionTerreno WHERE idProyecto = 40002")));
        const survey::Guardado c =
            survey::guardarProyecto(hormigon(), resultadoHormigon(), reloj, Module1::conexion());
        QVERIFY2(c.ok(), qPrintable(c.error));
        QCOMPARE(c.idProyecto, qint64(40003));
    }

    // A save that cannot finish leaves no row behind and says why.
    void falloNoDejaFilas_data() {
        // Three ways to fail: a forced insert error on ResultProcesam, the last table written, so
        // that earlier inserts must be undone; an unknown comuna; and a record whose pavement
        // differs from that of the result.
        QTest::addColumn<bool>("falla");
        QTest::addColumn<QString>("comuna");
        QTest::addColumn<bool>("esHormigon");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("fila de resultado rechazada")
            << true << QStringLiteral("13101") << true << QStringLiteral("disco lleno");
        QTest::newRow("comuna desconocida")
            << false << QStringLiteral("00000") << true << QStringLiteral("«00000»");
        QTest::newRow("pavimento cambiado después de evaluar")
            << false << QStringLiteral("13101") << false << QStringLiteral("evalúe de nuevo");
    }
    void falloNoDejaFilas() {
        QFETCH(bool, falla);
        QFETCH(QString, comuna);
        QFETCH(bool, esHormigon);
        QFETCH(QString, motivo);
        if (falla)
            QVERIFY(pruebas::crearFalla(QStringLiteral("INSERT"), QStringLiteral("ResultProcesam"),
                                        QStringLiteral("disco lleno")));
        RegistroEncuesta e = hormigon();
        e.idOficial = comuna;
        e.hormigon = esHormigon;
        const survey::Guardado g =
            survey::guardarProyecto(e, resultadoHormigon(), reloj, Module1::conexion());
        QVERIFY(!g.ok());
        QVERIFY2(g.error.startsWith(QStringLiteral("No se guardó el tramo")), qPrintable(g.error));
        QVERIFY2(g.error.contains(motivo), qPrintable(g.error));
        // No table keeps a row, including those written before the failing insert.
        QCOMPARE(cuentas(), (QList<int>{0, 0, 0}));
    }

    // Many sections in one transaction: all of them, or none when one fails.
    void lote() {
        // Two valid sections in one batch give two ids and two rows in each table.
        const survey::GuardadoLote bien = survey::guardarProyectos(
            {{hormigon(), resultadoHormigon()}, {hormigon(), resultadoHormigon()}}, reloj,
            Module1::conexion());
        QVERIFY2(bien.ok(), qPrintable(bien.error));
        QCOMPARE(bien.ids.size(), 2);
        QCOMPARE(cuentas(), (QList<int>{2, 2, 2}));

        RegistroEncuesta ajena = hormigon();
        ajena.idOficial = QStringLiteral("99999");
        // The second section of this batch has an unknown comuna; the error names it by its
        // position counted from 1, and the counts stay at two, so the valid first section was
        // rolled back as well.
        const survey::GuardadoLote mal = survey::guardarProyectos(
            {{hormigon(), resultadoHormigon()}, {ajena, resultadoHormigon()}}, reloj,
            Module1::conexion());
        QVERIFY(!mal.ok());
        QVERIFY(mal.ids.isEmpty());
        QVERIFY2(mal.error.contains(QStringLiteral("tramo 2")), qPrintable(mal.error));
        QCOMPARE(cuentas(), (QList<int>{2, 2, 2}));
    }

    // More sections than one statement writes: each number keeps its own section's rows, and a
    // failure in a later statement takes back the rows the earlier ones wrote.
    void loteLargo() {
        // 250 sections, each with its own street name and BNA, so that every id can be matched
        // back to its input.
        QList<survey::SeccionEvaluada> secciones;
        for (int i = 1; i <= 250; ++i) {
            RegistroEncuesta e = hormigon();
            e.calleCalz = QStringLiteral("CALLE %1").arg(i);
            Resultado r = resultadoHormigon();
            r.bna = i;
            secciones.append({e, r});
        }
        // Only the insert of the section with CALLE 150 fails, so earlier statements of the batch
        // have already written rows that must be undone.
        QVERIFY(pruebas::crearFalla(QStringLiteral("INSERT"), QStringLiteral("InformacionTerreno"),
                                    QStringLiteral("disco lleno"),
                                    QStringLiteral("NEW.CalleCalz = 'CALLE 150'")));
        const survey::GuardadoLote mal =
            survey::guardarProyectos(secciones, reloj, Module1::conexion());
        QVERIFY2(!mal.ok() && mal.error.contains(QStringLiteral("disco lleno")),
                 qPrintable(mal.error));
        QCOMPARE(cuentas(), (QList<int>{0, 0, 0}));

        // With the failure removed, the same list is saved whole.
        QVERIFY(pruebas::quitarFalla());
        const survey::GuardadoLote bien =
            survey::guardarProyectos(secciones, reloj, Module1::conexion());
        QVERIFY2(bien.ok(), qPrintable(bien.error));
        QCOMPARE(bien.ids.size(), 250);
        QCOMPARE(cuentas(), (QList<int>{250, 250, 250}));
        for (int i = 0; i < 250; ++i) {
            // Ids rise in the order of the input list.
            QVERIFY(i == 0 || bien.ids.at(i) > bien.ids.at(i - 1));
            QCOMPARE(fila(QStringLiteral("InformacionTerreno"), bien.ids.at(i))
                         .value("CalleCalz")
                         .toString(),
                     QStringLiteral("CALLE %1").arg(i + 1));
            QCOMPARE(fila(QStringLiteral("ResultProcesam"), bien.ids.at(i)).value("BNA").toDouble(),
                     double(i + 1));
        }
    }

    // The server's connection lost half-way through a batch: nothing of it is stored, and the
    // message says so and why.
    void conexionPerdidaNoGuardaNada() {
        // The test needs a PostgreSQL server, since a local database has no connection that can
        // drop.
        if (!pruebas::probarPostgres())
            QSKIP("Solo un servidor tiene una conexión que perder.");
        // The second section's result row ends the session, as a dropped network would.
        pruebas::Sql q;
        // The trigger ends the session on any insert into ResultProcesam once that table already
        // has a row. Inside the batch transaction the first section's row is visible, so the
        // second section's insert is the one that kills the connection.
        QVERIFY(q.exec(QStringLiteral(
            "CREATE FUNCTION corte() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
            " IF (SELECT count(*) FROM ResultProcesam) > 0 THEN"
            " PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$")));
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER corte BEFORE INSERT ON ResultProcesam"
                                      " FOR EACH ROW EXECUTE FUNCTION corte()")));
        // Three sections; the third is never reached.
        const survey::GuardadoLote l = survey::guardarProyectos({{hormigon(), resultadoHormigon()},
                                                                 {hormigon(), resultadoHormigon()},
                                                                 {hormigon(), resultadoHormigon()}},
                                                                reloj, Module1::conexion());
        QVERIFY(!l.ok());
        QVERIFY(l.ids.isEmpty());
        QVERIFY2(l.error.startsWith(QStringLiteral("No se guardó ningún tramo")) &&
                     l.error.contains(QStringLiteral("se perdió la conexión con el servidor")),
                 qPrintable(l.error));
        // The next save finds a new session by itself, and nothing of the lost one.
        const survey::GuardadoLote otra = survey::guardarProyectos(
            {{hormigon(), resultadoHormigon()}}, reloj, Module1::conexion());
        // Saving works again on the same connection object, and the counts show only this one
        // section stored.
        QVERIFY2(otra.ok(), qPrintable(otra.error));
        QCOMPARE(cuentas(), (QList<int>{1, 1, 1}));
    }
};

TELPA_PRUEBA(TestGuardado)
#include "TestGuardado.moc"
