/*
 * Tests for reading a commune's investment programme and project list and for saving inclusion
 * ticks, each run against the database reached through Module1::conexion() after fixtura::insertar
 * fills it. The reading tests check which rows appear and in what order, and that plan::leerListas
 * gives the same lists as the two separate readings. The saving tests use pruebas::crearFalla to
 * make an UPDATE fail and check that nothing is stored, then retry once the failure is removed.
 * The last test drives plan::ModeloPrograma directly to check the budget texts and the cost of the
 * marked rows.
 */
#include "BaseTemporal.h"
#include "FixturaPlan.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "app/Module1.h"
#include "fields/TextoNumero.h"
#include "plan/PlanInversion.h"
#include "plan/PlanModelos.h"

#include <QTest>

#include <memory>

// Reading a commune's projects and storing the programme, without any window.
class TestPlanInversion : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;

private slots:
    // QTest calls init before each test function and cleanup after it, so each test starts from a
    // new BaseTemporal.
    void init() { base = std::make_unique<BaseTemporal>(); }
    void cleanup() { base.reset(); }

    // The survey date as the save stores it (two-digit year, this century) or written whole;
    // anything else is no date.
    void fechaEncuesta_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDate>("fecha");
        QTest::newRow("año de dos cifras") << "12-12-26" << QDate(2026, 12, 12);
        QTest::newRow("año de cuatro cifras") << "05-01-2027" << QDate(2027, 1, 5);
        QTest::newRow("con blancos") << " 01-03-00 " << QDate(2000, 3, 1);
        // February has no 31st, so a well-formed text can still give an invalid QDate.
        QTest::newRow("día imposible") << "31-02-26" << QDate();
        // Each part must be written with two digits, so "1-1-26" is rejected rather than read as 1
        // January 2026.
        QTest::newRow("sin ceros") << "1-1-26" << QDate();
        QTest::newRow("otro separador") << "12/12/26" << QDate();
        QTest::newRow("letras") << "no es fecha" << QDate();
        QTest::newRow("vacía") << "" << QDate();
    }
    void fechaEncuesta() {
        QFETCH(QString, texto);
        // QTEST compares the result with this row's "fecha" column.
        QTEST(plan::fechaEncuesta(texto), "fecha");
    }

    // The programme comes by ratio, highest first, a missing ratio last; only the commune's
    // projects; project numbers past 32 767 and a name with an apostrophe work like any other.
    void programaOrdenadoYFiltrado() {
        const QList<qint64> ids = fixtura::insertar({
            {QStringLiteral("11302"), QStringLiteral("A"), 100, std::nullopt},
            {QStringLiteral("11302"), QStringLiteral("B"), 200, 1.5, true},
            {QStringLiteral("11302"), QStringLiteral("C"), 300, 2.25, false, 40000},
            {QStringLiteral("11303"), QStringLiteral("OTRA"), 400, 9.0},
        });
        // Checks that the fixture really used 40000 as the number, so the larger-than-32 767 case
        // is actually exercised.
        QCOMPARE(ids.at(2), qint64(40000));

        // OTRA is stored under 11303, and the programme is expected to have only three rows, so
        // OTRA must be filtered out.
        const auto programa =
            plan::leerProgramaComunal(QStringLiteral("O'Higgins"), Module1::conexion());
        QVERIFY2(programa.ok(), qPrintable(programa.error));
        QStringList calles;
        for (const auto& f : programa.filas)
            calles << f.calle;
        // Traced: C has ratio 2.25 and B has 1.5, so C comes before B; A has no ratio, so it comes
        // last.
        QCOMPARE(calles, (QStringList{"C", "B", "A"}));
        QCOMPARE(programa.filas.at(0).idProyecto, qint64(40000));
        QVERIFY(!programa.filas.at(2).bc.has_value());
        // Index 1 is B, the only row inserted with the inclusion flag set.
        QVERIFY(programa.filas.at(1).incluido);

        const auto ficha =
            plan::leerProyectosFicha(QStringLiteral("O'Higgins"), Module1::conexion());
        QVERIFY2(ficha.ok(), qPrintable(ficha.error));
        QCOMPARE(ficha.filas.size(), 3);
        // Unlike the programme, where project 40000 leads, the project list puts it last.
        QCOMPARE(ficha.filas.last().idProyecto, qint64(40000));
    }

    // Both lists from one reading hold the same rows, in the same orders, as the two readings:
    // equal ratios by number, a missing ratio last, a section without a result in the project
    // list only.
    void ambasListasDeUnaLectura() {
        const QList<qint64> ids = fixtura::insertar({
            {QStringLiteral("13101"), QStringLiteral("A"), 100, std::nullopt, true},
            {QStringLiteral("13101"), QStringLiteral("B"), 200, 1.5},
            {QStringLiteral("13101"), QStringLiteral("C"), 300, 2.25, true},
            {QStringLiteral("13101"), QStringLiteral("D"), 50, 1.5},
            {QStringLiteral("11303"), QStringLiteral("OTRA"), 400, 9.0},
        });
        pruebas::Sql q;
        // Deleting D's result row makes D the section with no result: D must stay in the project
        // list but drop out of the programme.
        QVERIFY(q.exec(
            QStringLiteral("DELETE FROM ResultProcesam WHERE idProyecto = %1").arg(ids.at(3))));
        const QSqlDatabase bd = Module1::conexion();
        const plan::ListasComuna listas = plan::leerListas(QStringLiteral("Santiago"), bd);
        // Only the project list's error is printed, even when the programme's reading is the one
        // that failed.
        QVERIFY2(listas.ficha.ok() && listas.programa.ok(), qPrintable(listas.ficha.error));
        const auto ficha = plan::leerProyectosFicha(QStringLiteral("Santiago"), bd);
        const auto programa = plan::leerProgramaComunal(QStringLiteral("Santiago"), bd);
        const auto claves = [](const auto& filas) {
            QStringList r;
            for (const auto& f : filas)
                r << QStringLiteral("%1 %2").arg(f.idProyecto).arg(f.calle);
            return r;
        };
        QCOMPARE(claves(listas.ficha.filas), claves(ficha.filas));
        QCOMPARE(claves(listas.programa.filas), claves(programa.filas));
        // Traced: C has 2.25, B has 1.5 and A has no ratio. D also had 1.5 but has no result row,
        // so only three names appear.
        QCOMPARE(claves(listas.programa.filas).join(u','),
                 QStringLiteral("%1 C,%2 B,%3 A").arg(ids.at(2)).arg(ids.at(1)).arg(ids.at(0)));
        for (qsizetype i = 0; i < programa.filas.size(); ++i) {
            const plan::FilaPrograma& a = listas.programa.filas.at(i);
            const plan::FilaPrograma& b = programa.filas.at(i);
            QCOMPARE(a.presupuesto, b.presupuesto);
            QCOMPARE(a.bc, b.bc);
            QCOMPARE(a.politica, b.politica);
            QCOMPARE(a.incluido, b.incluido);
            QCOMPARE(a.calzada, b.calzada);
        }
        // Index 3 is D. It has no result row, so its action is empty and it has no budget.
        QCOMPARE(listas.ficha.filas.at(3).accion, QString());
        QVERIFY(!listas.ficha.filas.at(3).presupuesto);
    }

    // Every listed project gets its inclusion, only on its chosen result row; a project left
    // out of the list, and the other result rows, keep theirs.
    void guardarProgramacion() {
        const QList<qint64> ids = fixtura::insertar({
            {QStringLiteral("13101"), QStringLiteral("A")},
            {QStringLiteral("13101"), QStringLiteral("B"), 10, 1.0, true},
            {QStringLiteral("13101"), QStringLiteral("FUERA"), 10, 1.0, true},
        });
        pruebas::Sql q;
        // Adds a second, unselected result row for A. The save must touch only A's selected row
        // and leave this one at FALSE.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO ResultProcesam (idProyecto, Seleccionado,"
                                      " InclProgram) VALUES (%1, FALSE, FALSE)")
                           .arg(ids.at(0))));

        // FUERA is not in the list of marks, and an empty string means success.
        QCOMPARE(
            plan::guardarProgramacion({{ids.at(0), true}, {ids.at(1), false}}, Module1::conexion()),
            QString());
        // A is set to 1 and B is cleared to 0. FUERA keeps the 1 it was inserted with.
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{1, 0, 1}));
        // The extra row for A still reads 0 although A was marked as included.
        QVERIFY(q.exec(
            QStringLiteral("SELECT InclProgram FROM ResultProcesam WHERE Seleccionado = 0")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // A failure half-way stores nothing: the programme is never half old and half new.
    void guardarProgramacionTodoONada() {
        const QList<qint64> ids = fixtura::insertar({
            {QStringLiteral("13101"), QStringLiteral("A")},
            {QStringLiteral("13101"), QStringLiteral("B")},
            {QStringLiteral("13101"), QStringLiteral("C")},
        });
        // Makes the UPDATE of C's row fail with "disco lleno", after the rows for A and B have
        // been written in the same save.
        QVERIFY(pruebas::crearFalla(QStringLiteral("UPDATE"), QStringLiteral("ResultProcesam"),
                                    QStringLiteral("disco lleno"),
                                    QStringLiteral("NEW.idProyecto = %1").arg(ids.at(2))));

        const QString error = plan::guardarProgramacion(
            {{ids.at(0), true}, {ids.at(1), true}, {ids.at(2), true}}, Module1::conexion());
        // The error must carry both the save's own prefix and the database message.
        QVERIFY(error.startsWith(QStringLiteral("No se pudo guardar la programación")));
        QVERIFY(error.contains(QStringLiteral("disco lleno")));
        // A and B must also be back to 0, which shows that their earlier updates were undone.
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{0, 0, 0}));
    }

    // Thousands of ticks go in a few statements and every one is stored (a project listed twice
    // keeps its last tick); a failure in the last statement stores none, the earlier
    // statements' included.
    void guardarProgramacionEnLotes_data() {
        QTest::addColumn<int>("proyectos");
        QTest::newRow("una sentencia") << 7;
        QTest::newRow("dos sentencias justas") << 1000;
        QTest::newRow("dos sentencias y un resto") << 1001;
    }
    void guardarProgramacionEnLotes() {
        QFETCH(int, proyectos);
        const QList<qint64> ids = fixtura::insertar(fixtura::comunaGrande(proyectos));
        const QList<int> antes = fixtura::incluidos(ids);
        QList<plan::Marca> marcas;
        QList<int> esperados;
        for (int i = 0; i < proyectos; ++i) {
            // Even positions are ticked and odd positions are not, so any lost or shifted value
            // would change the comparison.
            marcas.append({ids.at(i), i % 2 == 0});
            esperados.append(i % 2 == 0 ? 1 : 0);
        }
        // A second mark for the first project comes last and unticks it, so its expected value
        // changes from 1 to 0.
        marcas.append({ids.at(0), false});
        esperados[0] = 0;
        // The failure is set on the last project, which is written in the last statement, after
        // every earlier statement has already run.
        QVERIFY(pruebas::crearFalla(QStringLiteral("UPDATE"), QStringLiteral("ResultProcesam"),
                                    QStringLiteral("disco lleno"),
                                    QStringLiteral("NEW.idProyecto = %1").arg(ids.last())));

        const QString error = plan::guardarProgramacion(marcas, Module1::conexion());
        QVERIFY2(error.contains(QStringLiteral("disco lleno")), qPrintable(error));
        // Even the projects in earlier statements must keep their values from before the save.
        QCOMPARE(fixtura::incluidos(ids), antes);

        // With the failure removed, the same marks are saved again and must now all be stored.
        QVERIFY(pruebas::quitarFalla());
        QCOMPARE(plan::guardarProgramacion(marcas, Module1::conexion()), QString());
        QCOMPARE(fixtura::incluidos(ids), esperados);
    }

    void programaCostoYTextos_data() {
        QTest::addColumn<QList<double>>("presupuestos");
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QString>("costo");
        // Thousands are grouped with dots, so the total 1234 + 50 = 1284 is shown as "1.284".
        QTest::newRow("miles") << QList<double>{1234, 50} << QStringList{"1.234", "50"}
                               << QStringLiteral("1.284");
        // The cost adds up the budgets as shown, to whole UF.
        QTest::newRow("redondeo mostrado")
            << QList<double>{0.5, 0.5, 1234567.4} << QStringList{"1", "1", "1.234.567"}
            << QStringLiteral("1.234.569");
    }
    void programaCostoYTextos() {
        QFETCH(QList<double>, presupuestos);
        QFETCH(QStringList, textos);
        QFETCH(QString, costo);
        QList<plan::FilaPrograma> filas;
        for (double p : presupuestos) {
            plan::FilaPrograma f;
            f.presupuesto = p;
            f.incluido = true;
            filas.append(f);
        }
        // This row is never marked, so its 999 must stay out of both the count and the total.
        plan::FilaPrograma sinMarca;
        sinMarca.presupuesto = 999;
        filas.append(sinMarca);
        plan::ModeloPrograma modelo;
        modelo.cargar(filas);
        for (int i = 0; i < textos.size(); ++i)
            QCOMPARE(modelo.data(modelo.index(i, plan::ModeloPrograma::Presupuesto)).toString(),
                     textos.at(i));
        const plan::ModeloPrograma::Costo c = modelo.costoMarcado();
        // marcados counts only the rows built in the loop, not the unmarked extra row.
        QCOMPARE(c.marcados, int(presupuestos.size()));
        QCOMPARE(fields::textoAgrupado(c.total), costo);
    }
};

// The .moc include that follows is needed because this Q_OBJECT class is declared in a .cpp file
// rather than a header.
TELPA_PRUEBA(TestPlanInversion)
#include "TestPlanInversion.moc"
