/*
 * Seeds Arica with projects stored under different cost and indicator states, then checks that
 * re-evaluation picks only those computed with superseded or unrecorded data, rewrites their
 * results while keeping their numbers and programme ticks, and leaves every other project as it
 * was. The same flow is driven three ways: ordenReevaluar writing its report to text streams,
 * revisarReevaluacion and reevaluar with an injected storage fault and a stale confirmation, and
 * the plan window's confirmation dialog. Each test creates its database fixture, BaseTemporal or
 * FixturaVentanas, before calling sembrar, and compares whole stored rows through filas to prove
 * what stayed untouched.
 */
#include "Controles.h"
#include "FixturaDatos.h"
#include "FixturaVentanas.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "app/Module1.h"
#include "evaluation/Evaluacion.h"
#include "fields/TextoNumero.h"
#include "plan/PlanModelos.h"
#include "plan/gui/ReevaluarProyectos.h"
#include "plan/gui/frmPlanInv.h"
#include "survey/Guardado.h"
#include "survey/Reevaluacion.h"

#include <QDialog>
#include <QLabel>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTreeView>

#include <memory>

namespace {

// Arica's commune code; tramo uses it by default, and 13101 seeds a project of another commune.
const QString kArica = QStringLiteral("15101");
// The mark the plan window's calculation column shows for a project computed with earlier costs.
const QString kCostos = QStringLiteral("calculado con costos anteriores");

// The worked concrete road of Arica, the commune chosen at start-up, on street `calle`.
RegistroEncuesta tramo(const QString& calle, const QString& comuna = kArica) {
    // Fixed start and end "A" and "B" make the report line read "de A a B" for every seeded road.
    RegistroEncuesta r = fixtura::tramoHormigon();
    r.idOficial = comuna;
    r.calleCalz = calle;
    r.inicioTramo = QStringLiteral("A");
    r.finTramo = QStringLiteral("B");
    return r;
}

qint64 guardar(const RegistroEncuesta& r) {
    // A fixed clock keeps the stored values independent of when the test runs.
    const platform::RelojFijo reloj(QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
    const evaluation::Evaluacion ev = evaluation::evaluar(r, r.idOficial, Module1::conexion());
    // qFatal instead of QVERIFY because QVERIFY returns from the function, which this one,
    // returning an id, cannot do; a failed seed stops the run.
    if (!ev.ok())
        qFatal("%s", qUtf8Printable(ev.error));
    const survey::Guardado g =
        survey::guardarProyecto(r, *ev.resultado, reloj, Module1::conexion());
    if (!g.ok())
        qFatal("%s", qUtf8Printable(g.error));
    // The id assigned on save, which joins the project's rows in the three tables.
    return g.idProyecto;
}

// Every stored value of a project's three rows.
QString filas(qint64 id) {
    QStringList valores;
    pruebas::Sql q;
    // Every column of the joined rows, joined with '|', so any changed stored value changes the
    // string; a missing project gives an empty string.
    q.exec(QStringLiteral("SELECT * FROM InformacionTerreno t"
                          " JOIN InformacionProcesada p ON p.idProyecto = t.idProyecto"
                          " JOIN ResultProcesam r ON r.idProyecto = t.idProyecto"
                          " WHERE t.idProyecto = %1")
               .arg(id));
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            valores << q.value(i).toString();
    return valores.join(u'|');
}

QString valor(const QString& sentencia) {
    pruebas::Sql q;
    // "?" when the query fails or returns no row, so a failure shows in the comparison instead of
    // passing as an empty value.
    return q.exec(sentencia) && q.next() ? q.value(0).toString() : QStringLiteral("?");
}

void marcar(qint64 id) {
    pruebas::Sql q;
    // Ticks the project into the programme, the state that re-evaluation must keep.
    QVERIFY(q.exec(
        QStringLiteral("UPDATE ResultProcesam SET InclProgram = 1 WHERE idProyecto = %1").arg(id)));
}

} // namespace

class TestReevaluacion : public QObject {
    Q_OBJECT

    // Arica's projects: `antes` stored before its communal costs, `despues` after them,
    // `antiguo` stored before projects kept their fingerprints, `otra` of another commune.
    // `antes` and `antiguo` are in the programme.
    qint64 antes = 0, despues = 0, antiguo = 0, otra = 0;

    // Order matters: antes, antiguo and otra are saved before fixtura::costos changes Arica's
    // costs, so they carry the old costs, while despues is saved after and is current; otra, being
    // of commune 13101, is never affected by Arica's change.
    void sembrar() {
        antes = guardar(tramo(QStringLiteral("AV. ANTES")));
        antiguo = guardar(tramo(QStringLiteral("AV. ANTIGUA")));
        otra = guardar(tramo(QStringLiteral("AV. OTRA"), QStringLiteral("13101")));
        marcar(antes);
        marcar(antiguo);
        pruebas::Sql q;
        // Clearing both fingerprints makes antiguo's inputs unknown rather than older.
        QVERIFY(q.exec(QStringLiteral("UPDATE ResultProcesam SET HuellaCostos = NULL,"
                                      " HuellaIndicadores = NULL WHERE idProyecto = %1")
                           .arg(antiguo)));
        fixtura::costos(kArica, 2.0);
        despues = guardar(tramo(QStringLiteral("AV. DESPUES")));
    }

private slots:
    // Only the projects computed with other costs, or with unknown ones, are evaluated again;
    // their numbers and ticks stay, and the others are not touched.
    void cambiaSoloLosAtrasados() {
        BaseTemporal base;
        sembrar();
        const QString presupuestoAntes =
            valor(QStringLiteral("SELECT Presupuesto FROM ResultProcesam WHERE idProyecto = %1")
                      .arg(antes));
        // despues is current and otra belongs to another commune, so only the two seeded behind
        // are listed, each with its own reason.
        const survey::Vigencias v = survey::leerVigencias(kArica, base.bd());
        QVERIFY2(v.ok(), qPrintable(v.error));
        QCOMPARE(v.proyectos,
                 (QHash<qint64, survey::Vigencia>{{antes, survey::Vigencia::CostosAnteriores},
                                                  {antiguo, survey::Vigencia::Desconocida}}));
        // A list of one application year asks for that year's projects only.
        const QString ano = valor(QStringLiteral("SELECT AnoPostulacion FROM InformacionTerreno"
                                                 " WHERE idProyecto = %1")
                                      .arg(antes));
        // Moving antiguo to 2020 separates the two, so the year filter visibly splits them; the
        // update at 422 restores its year so the rest of the test sees both again.
        fixtura::ejecutar(QStringLiteral("UPDATE InformacionTerreno SET AnoPostulacion = 2020"
                                         " WHERE idProyecto = ?"),
                          {antiguo});
        QCOMPARE(survey::leerVigencias(kArica, base.bd(), 2020).proyectos,
                 (QHash<qint64, survey::Vigencia>{{antiguo, survey::Vigencia::Desconocida}}));
        QCOMPARE(survey::leerVigencias(kArica, base.bd(), ano.toInt()).proyectos,
                 (QHash<qint64, survey::Vigencia>{{antes, survey::Vigencia::CostosAnteriores}}));
        fixtura::ejecutar(QStringLiteral("UPDATE InformacionTerreno SET AnoPostulacion = ?"
                                         " WHERE idProyecto = ?"),
                          {ano.toInt(), antiguo});
        // Snapshots of the projects that must come out untouched.
        const QString intactoDespues = filas(despues), intactoOtra = filas(otra);

        const platform::RelojFijo reloj(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        QString salida, errores;
        QTextStream out(&salida), err(&errores);
        // Zero is the command's success code; anything written to err fails the test.
        QCOMPARE(survey::ordenReevaluar({kArica, false}, reloj, out, err, base.bd()), 0);
        QVERIFY2(errores.isEmpty(), qPrintable(errores));
        const QStringList lineas = salida.split(u'\n', Qt::SkipEmptyParts);
        const QString presupuestoNuevo =
            valor(QStringLiteral("SELECT Presupuesto FROM ResultProcesam WHERE idProyecto = %1")
                      .arg(despues));
        // The first report line is antes; its new budget must equal despues's, since the same road
        // now runs under the same costs.
        QCOMPARE(lineas.at(0), QStringLiteral("N° %1 AV. ANTES (ÚNICA) de A a B: presupuesto %2 → "
                                              "%3 UF")
                                   .arg(antes)
                                   .arg(fields::textoAgrupado(presupuestoAntes.toDouble()),
                                        fields::textoAgrupado(presupuestoNuevo.toDouble())));
        // The third line is the commune summary, after one line per project.
        QVERIFY2(lineas.at(2).startsWith(QStringLiteral("Arica (15101): 2 proyectos "
                                                        "reevaluados; 2 cambian")),
                 qPrintable(salida));

        // After storing, no Arica project is behind any more.
        QVERIFY(survey::leerVigencias(kArica, base.bd()).proyectos.isEmpty());
        QCOMPARE(filas(despues), intactoDespues);
        QCOMPARE(filas(otra), intactoOtra);
        // The same figures as a project saved with today's costs, under the same numbers and
        // ticks.
        for (qint64 id : {antes, antiguo}) {
            QCOMPARE(valor(QStringLiteral("SELECT Presupuesto FROM ResultProcesam"
                                          " WHERE idProyecto = %1")
                               .arg(id)),
                     valor(QStringLiteral("SELECT Presupuesto FROM ResultProcesam"
                                          " WHERE idProyecto = %1")
                               .arg(despues)));
            QCOMPARE(valor(QStringLiteral("SELECT InclProgram FROM ResultProcesam"
                                          " WHERE idProyecto = %1")
                               .arg(id))
                         .toLower(),
                     pruebas::probarPostgres() ? QStringLiteral("true") : QStringLiteral("1"));
        }
        // Four rows, as seeded: re-evaluation rewrites results without adding any.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ResultProcesam")), QStringLiteral("4"));

        // Nothing more to do; with --todas every project of the commune goes again, unchanged.
        salida.clear();
        QCOMPARE(survey::ordenReevaluar({kArica, false}, reloj, out, err, base.bd()), 0);
        QVERIFY2(salida.contains(QStringLiteral("no cambió nada")), qPrintable(salida));
        // Passing true reviews all three Arica projects; they already match the current data, so
        // none changes.
        const survey::Reevaluacion todas = survey::revisarReevaluacion(kArica, true, base.bd());
        QCOMPARE(todas.proyectos.size(), 3);
        QCOMPARE(todas.cambian(), 0);

        // A new indicator table leaves every project behind, whatever its costs.
        fixtura::ejecutar(QStringLiteral("UPDATE IndicesModificados SET BC = BC + 1"));
        QCOMPARE(survey::leerVigencias(kArica, base.bd()).proyectos.value(despues),
                 survey::Vigencia::IndicadoresAnteriores);
        // An unknown commune code makes the command return 1.
        QCOMPARE(
            survey::ordenReevaluar({QStringLiteral("99999"), false}, reloj, out, err, base.bd()),
            1);
    }

    // A store that fails, and a confirmation that no longer holds, leave every project as it
    // was and still behind.
    void fallaNoGuardaNada() {
        BaseTemporal base;
        sembrar();
        const QString antesDeTodo = filas(antes) + filas(antiguo);
        const platform::RelojFijo reloj(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        // Any INSERT into ResultProcesam now fails with "disco lleno", which reevaluar must report
        // while keeping the stored rows as they were.
        QVERIFY(pruebas::crearFalla(QStringLiteral("INSERT"), QStringLiteral("ResultProcesam"),
                                    QStringLiteral("disco lleno")));
        survey::Reevaluacion r = survey::reevaluar(kArica, false, reloj, base.bd());
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("disco lleno")), qPrintable(r.error));
        QVERIFY(pruebas::quitarFalla());
        QCOMPARE(filas(antes) + filas(antiguo), antesDeTodo);

        const survey::Reevaluacion revisada = survey::revisarReevaluacion(kArica, false, base.bd());
        QCOMPARE(revisada.proyectos.size(), 2);
        // Changing Arica's costs after the review leaves that review stale; passing it to
        // reevaluar makes it refuse instead of storing what was not confirmed.
        fixtura::ejecutar(QStringLiteral("UPDATE CostosUnitarios SET SellJuGr = 3"
                                         " WHERE idCodigoLocal = ?"),
                          {kArica});
        r = survey::reevaluar(kArica, false, reloj, base.bd(), &revisada);
        QVERIFY2(r.error.contains(QStringLiteral("cambiaron después de revisarlos")),
                 qPrintable(r.error));
        QCOMPARE(filas(antes) + filas(antiguo), antesDeTodo);
        // Three behind: the later cost change leaves despues behind as well.
        QCOMPARE(survey::leerVigencias(kArica, base.bd()).proyectos.size(), 3);
    }

    // The plan window marks the projects behind; "Reevaluar proyectos…" lists what changes
    // and stores it only on "Guardar", after which the mark is gone.
    void desdeLaVentana_data() {
        QTest::addColumn<QString>("boton");
        QTest::newRow("cancelar") << "cmdCancelarReevaluacion";
        QTest::newRow("guardar") << "cmdGuardarReevaluacion";
    }
    void desdeLaVentana() {
        QFETCH(QString, boton);
        FixturaVentanas f;
        QVERIFY(f.activa());
        sembrar();
        f.boton("obProgInv")->click();
        auto* lista = control<QTreeView>(f.plan(), "lvwVisorProyecto");
        // Reads the calculation column of every row in the plan's project list.
        const auto marcas = [&] {
            QStringList m;
            for (int i = 0; i < lista->model()->rowCount(); ++i)
                m << lista->model()->index(i, plan::ModeloFicha::Calculo).data().toString();
            return m;
        };
        // Rows are antes, antiguo and despues; otra belongs to another commune and is not listed.
        QCOMPARE(marcas(), (QStringList{kCostos,
                                        QStringLiteral("sin registro de los costos e indicadores "
                                                       "usados"),
                                        QString()}));
        control<QPushButton>(f.plan(), "cmdReevaluar")->click();
        QDialog* confirmacion = f.plan()->reevaluador()->confirmacion();
        QVERIFY(confirmacion);
        QCOMPARE(control<QLabel>(confirmacion, "lblReevaluacion")->text(),
                 QStringLiteral("Arica: 2 proyectos calculados con costos unitarios o indicadores "
                                "que cambiaron después. Con los vigentes, 2 cambian."));
        auto* cambios = control<QTableWidget>(confirmacion, "tblCambios");
        QCOMPARE(cambios->rowCount(), 2);
        // The first row is antes; column 5 shows its change with an arrow.
        QCOMPARE(cambios->item(0, 0)->text(), QString::number(antes));
        QVERIFY2(cambios->item(0, 5)->text().contains(QStringLiteral(" → ")),
                 qPrintable(cambios->item(0, 5)->text()));
        const QString antesDeTodo = filas(antes);
        control<QPushButton>(confirmacion, qPrintable(boton))->click();
        const bool guardada = boton == QLatin1String("cmdGuardarReevaluacion");
        // Stored rows change only when saved; after cancelling, both marks remain.
        QCOMPARE(filas(antes) != antesDeTodo, guardada);
        QCOMPARE(marcas(), guardada ? QStringList(3, QString())
                                    : (QStringList{kCostos,
                                                   QStringLiteral("sin registro de los costos e "
                                                                  "indicadores usados"),
                                                   QString()}));
        // A summary message follows only a save.
        if (guardada)
            QVERIFY2(f.falsa.mensajes.ultimoTexto().startsWith(
                         QStringLiteral("2 proyectos de Arica se reevaluaron; 2 cambiaron.")),
                     qPrintable(f.falsa.mensajes.ultimoTexto()));
    }
};

TELPA_PRUEBA(TestReevaluacion)
#include "TestReevaluacion.moc"
