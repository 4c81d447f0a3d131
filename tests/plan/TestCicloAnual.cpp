/*
 * Runs a year-to-year cycle of plan data through two layers. One layer is direct calls to
 * marcarEjecutada, desmarcarEjecutada, leerPendientes and traerPendientes. The other is the
 * frmPlanInv window, driven by clicks through DialogoEjecutada and DialogoPendientes. Projects
 * enter through guardar, which evaluates a RegistroEncuesta and saves it into the BaseTemporal
 * that init creates before each test function and row and cleanup drops after it. Checks read the
 * stored tables through pruebas::Sql and the shown messages through PlataformaFalsa.
 */
#include "BaseTemporal.h"
#include "Controles.h"
#include "Dobles.h"
#include "FixturaDatos.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "db/Consulta.h"
#include "evaluation/Evaluacion.h"
#include "plan/Ejecuciones.h"
#include "plan/PlanModelos.h"
#include "plan/gui/DialogoEjecutada.h"
#include "plan/gui/DialogoPendientes.h"
#include "plan/gui/frmPlanInv.h"
#include "survey/Guardado.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

namespace {

// A concrete section of Arica surveyed on `fecha` for year `ano`.
RegistroEncuesta seccion(const QString& calle, int ano, QDate fecha, double grietas = 10) {
    // Starts from fixtura::tramoHormigon and fixes the official id 15101, the commune key that
    // dosTemporadas passes to the plan calls.
    RegistroEncuesta r = fixtura::tramoHormigon();
    r.idOficial = QStringLiteral("15101");
    r.calleCalz = calle;
    r.inicioTramo = QStringLiteral("SAN DIEGO");
    r.finTramo = QStringLiteral("SANTA ROSA");
    // grietas is the only damage value a caller changes; dosTemporadas passes 40 for B's second
    // survey.
    r.grieFisu = grietas;
    r.reempLosas = 2;
    r.vlFp = 1200;
    r.buFp = 30;
    r.c2eFp = 12;
    r.cMas2eFp = 6;
    r.vlPp = 1500;
    r.buPp = 40;
    r.c2ePp = 15;
    r.cMas2ePp = 8;
    // The year and inspection date are what the pending lists report and what a brought project
    // keeps.
    r.anoPostulacion = ano;
    r.fechaInspeccion = fecha;
    return r;
}

// Keeps the pending ids in list order, so comparisons also check the order.
QList<qint64> numeros(const plan::LecturaPendientes& l) {
    QList<qint64> n;
    for (const plan::Pendiente& p : l.pendientes)
        n.append(p.idProyecto);
    return n;
}

// Gives -1 when the query fails or returns no row; no COUNT equals -1, so a broken query fails the
// comparison.
int cuenta(const QString& sentencia) {
    pruebas::Sql q;
    return q.exec(sentencia) && q.next() ? q.value(0).toInt() : -1;
}

// Collects the display text of one column for every row; an empty cell reads as an empty string.
QStringList columna(const QAbstractItemModel* m, int col) {
    QStringList r;
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->index(i, col).data().toString();
    return r;
}

// The dialog the window opened last and still shows.
template <typename T> T* abierto(const QWidget* ventana) {
    // Gives nullptr when no dialog of that type exists or the last one found is hidden, so a
    // closed dialog counts as not open.
    const QList<T*> d = ventana->findChildren<T*>();
    return !d.isEmpty() && d.last()->isVisible() ? d.last() : nullptr;
}

} // namespace

// Two seasons of one commune, through the core and through the plan window: inspect,
// programme, execute, inspect again, carry over what is still waiting.
class TestCicloAnual : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;
    // A fixed clock passed to guardarProyecto and traerPendientes, so what they stamp does not
    // depend on when the test runs.
    platform::RelojFijo reloj{QDateTime(QDate(2027, 10, 1), QTime(9, 0))};

    // Evaluates the record against the current base, then saves it with its result. Any failure
    // stops the whole run through qFatal, because every later step needs the new id.
    qint64 guardar(const RegistroEncuesta& r) {
        const evaluation::Evaluacion ev = evaluation::evaluar(r, r.idOficial, base->bd());
        if (!ev.ok())
            qFatal("evaluar: %s", qUtf8Printable(ev.error));
        // *ev.resultado is dereferenced only after ok() has passed.
        const survey::Guardado g = survey::guardarProyecto(r, *ev.resultado, reloj, base->bd());
        if (!g.ok())
            qFatal("guardar: %s", qUtf8Printable(g.error));
        return g.idProyecto;
    }

private slots:
    // A fresh base for each test function and data row, so no test sees another's projects or
    // marks.
    void init() { base = std::make_unique<BaseTemporal>(); }
    void cleanup() { base.reset(); }

    void dosTemporadas() {
        // Matches the idOficial that seccion sets, so all three sections belong to this commune.
        const QString comuna = QStringLiteral("15101");
        // 2026: three sections surveyed; two programmed, one of them executed.
        const qint64 a = guardar(seccion(QStringLiteral("A"), 2026, {2026, 3, 10}));
        const qint64 b = guardar(seccion(QStringLiteral("B"), 2026, {2026, 3, 11}));
        const qint64 c = guardar(seccion(QStringLiteral("C"), 2026, {2026, 3, 12}));
        QString error;
        // A and B are programmed by setting InclProgram directly in SQL, without any plan call.
        QVERIFY2(db::ejecutar(base->bd(),
                              QStringLiteral("UPDATE ResultProcesam SET InclProgram = TRUE"
                                             " WHERE idProyecto IN (?, ?)"),
                              {a, b}, &error),
                 qPrintable(error));
        // An empty QString means success; A is executed in 2026 at a cost of 950.5.
        QCOMPARE(plan::marcarEjecutada(a, 2026, 950.5, base->bd()), QString());
        // Nothing is pending in its own year. In 2027, B (programmed, not executed) and C (never
        // programmed) wait, while the executed A does not.
        QCOMPARE(numeros(plan::leerPendientes(comuna, 2026, base->bd())), QList<qint64>());
        QCOMPARE(numeros(plan::leerPendientes(comuna, 2027, base->bd())), (QList<qint64>{b, c}));

        // 2027: B surveyed again (worse); only C is still waiting from last year.
        const qint64 b2 = guardar(seccion(QStringLiteral("b"), 2027, {2027, 9, 1}, 40));
        const plan::LecturaPendientes l = plan::leerPendientes(comuna, 2027, base->bd());
        QVERIFY2(l.ok(), qPrintable(l.error));
        QCOMPARE(numeros(l), QList<qint64>{c});
        // The pending entry carries its origin year, its inspection date and that it was never
        // programmed.
        QCOMPARE(l.pendientes.first().ano, 2026);
        QCOMPARE(l.pendientes.first().fecha, QDate(2026, 3, 12));
        QVERIFY(!l.pendientes.first().programado);

        // Brought into 2027: a new inspection of C, same survey and day, evaluated anew.
        const plan::Traidos t = plan::traerPendientes(comuna, {c}, 2027, reloj, base->bd());
        QVERIFY2(t.ok(), qPrintable(t.error));
        QCOMPARE(t.ids.size(), 1);
        const qint64 c2 = t.ids.first();
        pruebas::Sql q;
        // The row holds c2's year, its inspection date and section, then c's section through the
        // subquery, then c2's budget.
        q.prepare(QStringLiteral("SELECT t.AnoPostulacion, t.FechaInspeccion, t.idTramo,"
                                 " (SELECT idTramo FROM InformacionTerreno WHERE idProyecto = ?),"
                                 " r.Presupuesto FROM InformacionTerreno t JOIN ResultProcesam r"
                                 " ON r.idProyecto = t.idProyecto WHERE t.idProyecto = ?"));
        // Bindings follow the placeholders: the subquery's ? takes c and the outer WHERE takes c2.
        q.addBindValue(c);
        q.addBindValue(c2);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), 2027);
        QCOMPARE(q.value(1).toString(), QStringLiteral("2026-03-12"));
        // Both projects point to the same idTramo, so the brought project is the same section.
        QCOMPARE(q.value(2).toLongLong(), q.value(3).toLongLong());
        // A budget above zero shows that ResultProcesam has an evaluated row for c2.
        QVERIFY(q.value(4).toDouble() > 0);
        // Nothing is left waiting in 2027; for 2028 both the resurveyed B and the brought C wait.
        QCOMPARE(numeros(plan::leerPendientes(comuna, 2027, base->bd())), QList<qint64>());
        QCOMPARE(numeros(plan::leerPendientes(comuna, 2028, base->bd())), (QList<qint64>{b2, c2}));

        // Brought again, by a second user who did not see it go: refused, nothing stored.
        const int antes = cuenta(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno"));
        // The same call with the stale id c, as a second user would send it.
        const plan::Traidos otra = plan::traerPendientes(comuna, {c}, 2027, reloj, base->bd());
        QVERIFY2(otra.error.contains(QStringLiteral("ya no está pendiente")),
                 qPrintable(otra.error));
        QVERIFY(otra.ids.isEmpty());
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno")), antes);

        // The executed mark undone: A waits again.
        QCOMPARE(plan::desmarcarEjecutada(a, base->bd()), QString());
        QCOMPARE(numeros(plan::leerPendientes(comuna, 2027, base->bd())), QList<qint64>{a});
        // A mark replaced keeps one row; a bad year or cost and a missing project are told.
        QCOMPARE(plan::marcarEjecutada(a, 2027, std::nullopt, base->bd()), QString());
        QCOMPARE(plan::marcarEjecutada(a, 2027, 10, base->bd()), QString());
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM Ejecuciones")), 1);
        // Year 1999 and cost -1 are refused with a message, and id 999999 is reported as gone.
        QVERIFY(!plan::marcarEjecutada(a, 1999, {}, base->bd()).isEmpty());
        QVERIFY(!plan::marcarEjecutada(a, 2027, -1, base->bd()).isEmpty());
        QVERIFY(plan::marcarEjecutada(999999, 2027, {}, base->bd())
                    .contains(QStringLiteral("ya no existe")));
    }

    // In the window: A marked executed in 2026 as typed (or refused, nothing stored); in 2027
    // the list starts empty and the pending ones are offered, all ticked; the first is
    // unticked and the rest brought. Back in 2026, a stored mark is shown and taken away.
    void ventanaDosAnos_data() {
        // Years and costs are typed as text, as in the dialog's fields.
        QTest::addColumn<QString>("ano");
        QTest::addColumn<QString>("costo");
        QTest::addColumn<QVariant>("guardado"); // the stored cost; null without one
        QTest::addColumn<QString>("rechazo");   // part of the refusal; empty when stored
        // A null QVariant of type double; isNull() matches a NULL CostoReal.
        const QVariant sinCosto(QMetaType(QMetaType::Double));
        QTest::newRow("con costo") << "2026"
                                   << "950,5" << QVariant(950.5) << QString();
        // Blanks around a grouped cost are accepted: 150.000 is stored as 150000.
        QTest::newRow("miles") << "2026"
                               << " 150.000 " << QVariant(150000.0) << QString();
        QTest::newRow("sin costo") << "2026"
                                   << "" << sinCosto << QString();
        // 2028 is refused as later than 2027, the year the fake clock is set to.
        QTest::newRow("año futuro") << "2028"
                                    << "" << sinCosto << "posterior a 2027";
        QTest::newRow("antes de 2000") << "1999"
                                       << "" << sinCosto << "anterior a 2000";
        QTest::newRow("año incompleto") << "26"
                                        << "" << sinCosto << "cuatro cifras";
        // Cost refusals mirror leer under kMonto in TestTextoNumero: point decimal, three
        // decimals, negative.
        QTest::newRow("punto decimal") << "2026"
                                       << "12.5" << sinCosto << "decimales con coma";
        QTest::newRow("tres decimales") << "2026"
                                        << "0,255" << sinCosto << "dos decimales";
        QTest::newRow("negativo") << "2026"
                                  << "-3" << sinCosto << "negativos";
    }
    void ventanaDosAnos() {
        QFETCH(QString, ano);
        QFETCH(QString, costo);
        QFETCH(QVariant, guardado);
        QFETCH(QString, rechazo);
        // A row with no expected refusal is one where the mark must be stored.
        const bool marcada = rechazo.isEmpty();
        const qint64 a = guardar(seccion(QStringLiteral("A"), 2026, {2026, 3, 10}));
        const qint64 b = guardar(seccion(QStringLiteral("B"), 2026, {2026, 3, 11}));
        const qint64 c = guardar(seccion(QStringLiteral("C"), 2026, {2026, 3, 12}));
        // The fake platform gives the window its clock and records messages instead of showing
        // them.
        platform::PlataformaFalsa falsa;
        falsa.reloj.fijar(QDateTime(QDate(2027, 10, 1), QTime(9, 0)));
        frmPlanInv ventana(falsa.plataforma());
        ventana.fijarComuna(QStringLiteral("Arica"));
        ventana.fijarAno(QStringLiteral("2026"));
        ventana.abrir();
        auto* lista = control<QTreeView>(&ventana, "lvwVisorProyecto");
        // After opening, A, the first project, is the marked one.
        QCOMPARE(ventana.proyectoMarcado(), a);

        control<QPushButton>(&ventana, "cmdEjecutada")->click();
        auto* dialogo = abierto<DialogoEjecutada>(&ventana);
        QVERIFY(dialogo);
        // A project with no mark offers no remove button.
        QVERIFY(!dialogo->findChild<QPushButton*>(QStringLiteral("cmdQuitarEjecucion")));
        auto* txtAno = control<QLineEdit>(dialogo, "txtAnoEjecucion");
        // The year field starts at the year the window shows.
        QCOMPARE(txtAno->text(), QStringLiteral("2026"));
        txtAno->setText(ano);
        control<QLineEdit>(dialogo, "txtCostoReal")->setText(costo);
        control<QPushButton>(dialogo, "cmdGuardarEjecucion")->click();
        // On success the dialog closes and no message is shown.
        if (marcada) {
            QVERIFY(!dialogo->isVisible());
            QVERIFY(falsa.mensajes.mostrados.isEmpty());
        } else {
            // Told, the dialog kept with what was typed, nothing stored.
            QCOMPARE(falsa.mensajes.mostrados.size(), 1);
            QCOMPARE(falsa.mensajes.mostrados.last().tipo, platform::MensajeMostrado::Tipo::Error);
            QVERIFY2(falsa.mensajes.ultimoTexto().contains(rechazo),
                     qPrintable(falsa.mensajes.ultimoTexto()));
            QVERIFY(dialogo->isVisible());
            // Cancel closes the dialog; the recorded messages are cleared so later checks on
            // ultimoTexto see only new ones.
            control<QPushButton>(dialogo, "cmdCancelarEjecucion")->click();
            falsa.mensajes.mostrados.clear();
        }
        // Only A's row shows the mark, and only when it was stored.
        QCOMPARE(columna(lista->model(), plan::ModeloFicha::Ejecucion),
                 (QStringList{marcada ? QStringLiteral("Ejecutada 2026") : QString(), QString(),
                              QString()}));
        QCOMPARE(ventana.proyectoMarcado(), a);
        pruebas::Sql q;
        QVERIFY(q.exec(QStringLiteral("SELECT idProyecto, Ano, CostoReal FROM Ejecuciones")));
        if (marcada) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toLongLong(), a);
            QCOMPARE(q.value(1).toInt(), 2026);
            QCOMPARE(q.value(2).isNull(), guardado.isNull());
            if (!guardado.isNull())
                QCOMPARE(q.value(2).toDouble(), guardado.toDouble());
        }
        // No further row: at most one mark, and none after a refusal.
        QVERIFY(!q.next());

        // 2027 starts empty; what is still waiting from 2026 is offered, every one ticked.
        ventana.fijarAno(QStringLiteral("2027"));
        // Nothing was surveyed for 2027, so after the year changes the list is empty.
        QCOMPARE(lista->model()->rowCount(), 0);
        control<QPushButton>(&ventana, "cmdPendientes")->click();
        auto* pendientes = abierto<DialogoPendientes>(&ventana);
        QVERIFY(pendientes);
        // A refused mark leaves A waiting along with B and C.
        const QList<qint64> esperados = marcada ? QList<qint64>{b, c} : QList<qint64>{a, b, c};
        QCOMPARE(pendientes->elegidos(), esperados);
        auto* filas = control<QTreeWidget>(pendientes, "trvPendientes");
        // Column 0 shows the origin year and column 1 the project id.
        QCOMPARE(filas->topLevelItem(0)->text(0), QStringLiteral("2026"));
        QCOMPARE(filas->topLevelItem(0)->text(1), QString::number(esperados.first()));
        control<QPushButton>(pendientes, "cmdDesmarcarPendientes")->click();
        QVERIFY(pendientes->elegidos().isEmpty());
        // With nothing ticked, Traer asks the user to mark projects (the message contains
        // "Marque").
        control<QPushButton>(pendientes, "cmdTraer")->click();
        QVERIFY(falsa.mensajes.ultimoTexto().contains(QStringLiteral("Marque")));
        // Tick everything again, then untick the first row so the first one is left behind.
        control<QPushButton>(pendientes, "cmdMarcarPendientes")->click();
        filas->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        control<QPushButton>(pendientes, "cmdTraer")->click();
        QVERIFY(!pendientes->isVisible());
        // The message counts the brought projects and uses the singular for one.
        QCOMPARE(falsa.mensajes.ultimoTexto(), marcada
                                                   ? QStringLiteral("1 proyecto traído a 2027.")
                                                   : QStringLiteral("2 proyectos traídos a 2027."));
        const QStringList traidas =
            marcada ? QStringList{"C"} : QStringList{QStringLiteral("B"), QStringLiteral("C")};
        QCOMPARE(columna(lista->model(), plan::ModeloFicha::Calle), traidas);
        // Each brought project adds one 2027 inspection, and each has Seleccionado = 1.
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno"
                                       " WHERE AnoPostulacion = 2027")),
                 int(traidas.size()));
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ResultProcesam r JOIN"
                                       " InformacionTerreno t ON t.idProyecto = r.idProyecto"
                                       " WHERE t.AnoPostulacion = 2027 AND r.Seleccionado = 1")),
                 int(traidas.size()));
        // The 2027 programme lists the brought projects, none ticked yet.
        control<QPushButton>(&ventana, "obProgrComunal")->click();
        auto* programa = control<QTreeView>(&ventana, "lvwVisorSeleccion");
        QCOMPARE(columna(programa->model(), plan::ModeloPrograma::Calle), traidas);
        for (int i = 0; i < programa->model()->rowCount(); ++i)
            QCOMPARE(programa->model()->index(i, 0).data(Qt::CheckStateRole).toInt(),
                     int(Qt::Unchecked));
        // Only a stored mark can be removed, so refused rows end here.
        if (!marcada)
            return;

        // Back in 2026: the stored mark is shown again, and taken away.
        control<QPushButton>(&ventana, "obFichaProyecto")->click();
        ventana.fijarAno(QStringLiteral("2026"));
        // Clicking column 1 of row 0 marks A again.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          lista->visualRect(lista->model()->index(0, 1)).center());
        QCOMPARE(ventana.proyectoMarcado(), a);
        control<QPushButton>(&ventana, "cmdEjecutada")->click();
        dialogo = abierto<DialogoEjecutada>(&ventana);
        QVERIFY(dialogo);
        QCOMPARE(control<QLineEdit>(dialogo, "txtAnoEjecucion")->text(), QStringLiteral("2026"));
        // The cost field is empty exactly when no cost was stored.
        QCOMPARE(control<QLineEdit>(dialogo, "txtCostoReal")->text().isEmpty(), guardado.isNull());
        // Once a mark is stored, the remove button is present.
        control<QPushButton>(dialogo, "cmdQuitarEjecucion")->click();
        QVERIFY(!dialogo->isVisible());
        // Removing the mark deletes its row, and the window's column is cleared.
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM Ejecuciones")), 0);
        QCOMPARE(columna(lista->model(), plan::ModeloFicha::Ejecucion),
                 (QStringList{QString(), QString(), QString()}));
    }

    // Nothing waiting: the button says so instead of opening an empty list.
    void ventanaSinPendientes() {
        const qint64 a = guardar(seccion(QStringLiteral("A"), 2026, {2026, 3, 10}));
        // A, the only project, is executed, so nothing from 2026 waits in 2027.
        QCOMPARE(plan::marcarEjecutada(a, 2026, {}, base->bd()), QString());
        platform::PlataformaFalsa falsa;
        frmPlanInv ventana(falsa.plataforma());
        ventana.fijarComuna(QStringLiteral("Arica"));
        ventana.fijarAno(QStringLiteral("2027"));
        ventana.abrir();
        control<QPushButton>(&ventana, "cmdPendientes")->click();
        // No pending dialog opens; a single information message is shown instead.
        QVERIFY(!abierto<DialogoPendientes>(&ventana));
        QCOMPARE(falsa.mensajes.mostrados.size(), 1);
        QCOMPARE(falsa.mensajes.mostrados.last().tipo,
                 platform::MensajeMostrado::Tipo::Informacion);
        QCOMPARE(falsa.mensajes.ultimoTexto(),
                 QStringLiteral("Arica no tiene proyectos pendientes de años anteriores a 2027: "
                                "todos se ejecutaron o se inspeccionaron de nuevo."));
    }
};

// The class is handed to TELPA_PRUEBA, and the moc include that follows builds its Q_OBJECT code.
TELPA_PRUEBA(TestCicloAnual)
#include "TestCicloAnual.moc"
