/*
 * Drives the plan window's commune-programme panel end to end against a temporary database and a
 * fake platform. It checks the B/C and optimal choices, fixed projects, running costs and the cut
 * line, sorting and filters, the charts, unsaved ticks surviving a panel change, export to Excel
 * and the stored budget. Each test starts from init, which inserts five projects in one commune,
 * opens the window for Santiago and switches to the programme panel. The helpers read the tree
 * view's model row by row and skip cut-line rows, so the checks see the order and filtering the
 * user sees. Answers to dialogs and file choices are queued on the fake platform before the click
 * that needs them, and the messages it records are checked afterwards.
 */
#include "BaseTemporal.h"
#include "CasaPruebas.h"
#include "Controles.h"
#include "Dobles.h"
#include "FixturaPlan.h"
#include "LectorXlsx.h"
#include "RegistroPruebas.h"
#include "SalidaPruebas.h"

#include "plan/PlanInversion.h"
#include "plan/PlanModelos.h"
#include "plan/gui/PestanaGraficos.h"
#include "plan/gui/frmPlanInv.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

// The programme under a budget in the plan window: the two choices, fixed projects, the
// running cost and cut line, sorting and filters, and the charts.
class TestVentanaPrograma : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;
    // Fake platform the window is built on: it records the messages shown, answers them with
    // queued buttons and hands out queued file choices.
    std::unique_ptr<platform::PlataformaFalsa> falsa;
    std::unique_ptr<frmPlanInv> ventana;
    // Database ids of the fixture projects in insertion order, so fixtura::incluidos(ids) gives
    // one stored-inclusion flag per project in that same order.
    QList<qint64> ids;

    // Finds a child widget of the window by object name, so the tests go through the same controls
    // a user would.
    template <typename T> T* en(const char* nombre) { return control<T>(ventana.get(), nombre); }
    QTreeView* lista() { return en<QTreeView>("lvwVisorSeleccion"); }
    // The view's model is cast directly, so row indices here are display rows after sorting and
    // filtering, and they include the cut-line row.
    plan::ModeloPrograma* modelo() { return static_cast<plan::ModeloPrograma*>(lista()->model()); }
    // Text of one column for every displayed row; a cut-line row gives its own text, which is
    // empty in the cost columns.
    QStringList columna(int col) {
        QStringList r;
        for (int i = 0; i < modelo()->rowCount(); ++i)
            r << modelo()->index(i, col).data().toString();
        return r;
    }
    // The streets of the ticked projects, in the order shown.
    QStringList marcados() {
        QStringList r;
        for (int i = 0; i < modelo()->rowCount(); ++i)
            if (!modelo()->esCorte(i) && modelo()->marcado(i))
                r << modelo()->fila(i).calle;
        return r;
    }
    // Display row of a project by street, or -1 when a filter hides it.
    int filaDe(const QString& calle) {
        for (int i = 0; i < modelo()->rowCount(); ++i)
            if (!modelo()->esCorte(i) && modelo()->fila(i).calle == calle)
                return i;
        return -1;
    }
    void presupuesto(const QString& texto) { en<QLineEdit>("txtPresupuesto")->setText(texto); }
    void pulsar(const char* boton) { en<QPushButton>(boton)->click(); }
    QString resumen() { return en<QLabel>("lblResumen")->text(); }

private slots:
    void init() {
        base = std::make_unique<BaseTemporal>();
        falsa = std::make_unique<platform::PlataformaFalsa>();
        // By B/C: ALAMEDA alone (60 of 100); the best: BANDERA and CATEDRAL, 45 + 45 against 60.
        QList<fixtura::Proyecto> ps{
            {QStringLiteral("13101"), QStringLiteral("ALAMEDA"), 60, 2.0},
            {QStringLiteral("13101"), QStringLiteral("BANDERA"), 50, 1.9},
            {QStringLiteral("13101"), QStringLiteral("CATEDRAL"), 50, 1.9},
            {QStringLiteral("13101"), QStringLiteral("DIECIOCHO"), 10, std::nullopt},
            {QStringLiteral("13101"), QStringLiteral("ESTADO"), 30, 0.9, true},
        };
        // BANDERA and CATEDRAL get this value; the action filter and the "by action" chart set
        // these two apart from the other three.
        ps[1].politica = ps[2].politica = QStringLiteral("REEMPLAZO DE LOSAS");
        // ESTADO, the fifth project, is inserted already in the stored programme, so every test
        // starts with it ticked.
        ids = fixtura::insertar(ps);
        ventana = std::make_unique<frmPlanInv>(falsa->plataforma());
        ventana->fijarComuna(QStringLiteral("Santiago"));
        ventana->abrir();
        QVERIFY(QTest::qWaitForWindowExposed(ventana.get()));
        // Every test starts on the programme panel, where the budget field and the selection
        // buttons live.
        pulsar("obProgrComunal");
    }
    // Torn down in reverse order of creation: the window goes first, then the fake platform it was
    // given, then the temporary database.
    void cleanup() {
        ventana.reset();
        falsa.reset();
        base.reset();
    }

    void porBCyOptima() {
        presupuesto(QStringLiteral("100,0"));
        // Ranked by B/C, ALAMEDA (2.0, 60 UF) goes in, and adding BANDERA would reach 110. That
        // leaves 40 UF and a net benefit of 60 × (2.0 − 1) = 60. DIECIOCHO (no B/C) and ESTADO
        // (0.9) are the two not eligible. The choice also drops the ESTADO tick.
        pulsar("cmdSeleccionBC");
        QCOMPARE(marcados(), QStringList{"ALAMEDA"});
        QVERIFY2(resumen().startsWith(QStringLiteral(
                     "Por B/C: 1 proyecto; costo 60 UF; saldo 40,0 UF; beneficio neto estimado "
                     "60 UF. 2 no elegibles")),
                 qPrintable(resumen()));

        // BANDERA and CATEDRAL cost 50 + 50 = 100 and yield 50 × 0.9 twice, so 90 net. That is 30
        // more than the 60 of the B/C choice, hence +50 %.
        pulsar("cmdSeleccionOptima");
        QCOMPARE(marcados(), (QStringList{"BANDERA", "CATEDRAL"}));
        QVERIFY2(resumen().contains(QStringLiteral(
                     "Selección óptima: 2 proyectos; costo 100 UF; saldo 0,0 UF; beneficio neto "
                     "estimado 90 UF; óptimo probado; +30 UF de beneficio neto (+50,0 %)")),
                 qPrintable(resumen()));
        QCOMPARE(en<QLabel>("lblCostoProgr")->text(), QStringLiteral("100"));
        QVERIFY(en<QPushButton>("cmdGuardar")->isEnabled());
        QVERIFY(falsa->mensajes.mostrados.isEmpty());

        // ALAMEDA fixed: both choices keep it and fill the 40 UF left, where nothing fits.
        QVERIFY(modelo()->setData(modelo()->index(filaDe("ALAMEDA"), plan::ModeloPrograma::Fijo),
                                  Qt::Checked, Qt::CheckStateRole));
        // The only eligible projects left, BANDERA and CATEDRAL, cost 50 each, and neither fits
        // the 40 UF left.
        for (const char* boton : {"cmdSeleccionOptima", "cmdSeleccionBC"}) {
            pulsar(boton);
            QCOMPARE(marcados(), QStringList{"ALAMEDA"});
        }
        pulsar("cmdGuardar");
        // Saving stores the ticks shown: ALAMEDA is in, and ESTADO, which the selection dropped,
        // is out.
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{1, 0, 0, 0, 0}));
    }

    void presupuestoInvalido_data() {
        QTest::addColumn<QString>("texto");
        // Both rows must leave the ticks as they were (only ESTADO) and leave the summary empty.
        QTest::newRow("cero") << "0,0";
        QTest::newRow("vacío") << "";
    }
    void presupuestoInvalido() {
        QFETCH(QString, texto);
        presupuesto(texto);
        pulsar("cmdSeleccionOptima");
        QVERIFY(falsa->mensajes.ultimoTexto().contains(QStringLiteral("mayor que cero")));
        QCOMPARE(marcados(), QStringList{"ESTADO"});
        QVERIFY(resumen().isEmpty());
    }

    // The running costs follow the order shown; the cut line sits where the cost of all
    // projects passes the budget, across the row; sorting by a column and the filters move
    // them.
    void acumuladoCorteOrdenYFiltros() {
        presupuesto(QStringLiteral("100,0"));
        // Default order ALAMEDA, BANDERA, CATEDRAL, ESTADO, DIECIOCHO: 60, then 110, 160, 190 and
        // 200. The cut row comes after the last row still within 100 UF, so it has no running cost
        // of its own.
        QCOMPARE(columna(plan::ModeloPrograma::Acumulado),
                 (QStringList{"60", "", "110", "160", "190", "200"}));
        // The cut row spans the whole row in the view.
        QVERIFY(modelo()->esCorte(1));
        QVERIFY(columna(0).at(1).contains(QStringLiteral("Línea de corte")));
        QVERIFY(lista()->isFirstColumnSpanned(1, {}));
        // Beside it, the running cost of the programme: the ticked projects alone.
        QCOMPARE(columna(plan::ModeloPrograma::AcumuladoPrograma),
                 (QStringList{"", "", "", "", "30", ""}));
        // Ticking BANDERA starts the programme's running cost at its row: 50, then ESTADO adds 30
        // to make 80.
        modelo()->marcar(filaDe("BANDERA"), true);
        QCOMPARE(columna(plan::ModeloPrograma::AcumuladoPrograma),
                 (QStringList{"", "", "50", "", "80", ""}));
        modelo()->marcar(filaDe("BANDERA"), false);

        // Sorting reorders the model itself, so modelo() rows follow it and the cut line is placed
        // again.
        lista()->sortByColumn(plan::ModeloPrograma::Presupuesto, Qt::AscendingOrder);
        QCOMPARE(columna(plan::ModeloPrograma::Calle).mid(0, 3),
                 (QStringList{"DIECIOCHO", "ESTADO", "BANDERA"}));
        QVERIFY(modelo()->esCorte(3)); // 10 + 30 + 50 + 50 passes 100 at CATEDRAL

        // The street filter matches "cat" against CATEDRAL in either case. Its 50 UF stay within
        // the budget, so no cut row shows.
        en<QLineEdit>("txtFiltroCalle")->setText(QStringLiteral("cat"));
        QCOMPARE(columna(plan::ModeloPrograma::Calle), QStringList{"CATEDRAL"});
        en<QLineEdit>("txtFiltroCalle")->clear();
        // The three projects of this action add up to 10 + 30 + 60 = 100, which does not pass the
        // budget, so no cut row shows. They keep the ascending cost order.
        auto* accion = en<QComboBox>("cbxFiltroAccion");
        accion->setCurrentIndex(accion->findText(QStringLiteral("SELLO DE GRIETAS")));
        QCOMPARE(columna(plan::ModeloPrograma::Calle),
                 (QStringList{"DIECIOCHO", "ESTADO", "ALAMEDA"}));

        // Only the rows shown are ticked; unticking leaves a fixed project ticked.
        pulsar("cmdMarcarTodos");
        modelo()->fijar(filaDe("ALAMEDA"), true);
        // Index 0 clears the action filter. The ticks made while it was on, three projects out of
        // five, stay.
        accion->setCurrentIndex(0);
        QCOMPARE(marcados(), (QStringList{"DIECIOCHO", "ESTADO", "ALAMEDA"}));
        // ALAMEDA stays ticked because it is fixed, so the programme cost drops to its 60 UF.
        pulsar("cmdDesmarcarTodos");
        QCOMPARE(marcados(), QStringList{"ALAMEDA"});
        QCOMPARE(en<QLabel>("lblCostoProgr")->text(), QStringLiteral("60"));
    }

    // The charts come from the commune's projects and sections, and each can be saved.
    void graficos() {
        presupuesto(QStringLiteral("100,0"));
        pulsar("obGraficos");
        auto* pestana = en<PestanaGraficos>("pestanaGraficos");
        QVERIFY(pestana->isVisible());
        // The charts tab takes the place of this widget.
        QVERIFY(!en<QWidget>("Picture2")->isVisible());

        const QList<QAbstractSeries*> curva = pestana->grafico(PestanaGraficos::Curva)->series();
        QCOMPARE(curva.size(), 3);
        const auto* linea = qobject_cast<QLineSeries*>(curva.at(0));
        QCOMPARE(linea->count(), 4); // the origin and the three eligible projects
        // The last point sums the three eligible projects: cost 60 + 50 + 50 = 160 and net benefit
        // 60 + 45 + 45 = 150.
        QCOMPARE(linea->at(3), QPointF(160, 150));
        // The third series marks the optimal choice, cost 100 and net 90, as found by
        // cmdSeleccionOptima.
        QCOMPARE(qobject_cast<QScatterSeries*>(curva.at(2))->at(0), QPointF(100, 90));

        auto* acciones = qobject_cast<QBarCategoryAxis*>(
            pestana->grafico(PestanaGraficos::PorAccion)->axes(Qt::Vertical).at(0));
        // Each category carries its project count. The three with the default value come before
        // the two set in init.
        QCOMPARE(acciones->categories(),
                 (QStringList{"SELLO DE GRIETAS (3)", "REEMPLAZO DE LOSAS (2)"}));
        auto* politicas = qobject_cast<QBarCategoryAxis*>(
            pestana->grafico(PestanaGraficos::PorPolitica)->axes(Qt::Vertical).at(0));
        // The counts again cover all five projects.
        QCOMPARE(politicas->categories(), (QStringList{"BÁSICA (3)", "INTERMEDIA (2)"}));

        QTemporaryDir dir;
        for (const bool svg : {false, true}) {
            const QString ruta =
                dir.filePath(svg ? QStringLiteral("c.svg") : QStringLiteral("c.png"));
            // An empty string from exportar means success. The file header then shows a PNG or SVG
            // was written, as the flag asks.
            QCOMPARE(pestana->exportar(PestanaGraficos::Curva, pruebas::salida(ruta), svg),
                     QString());
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray inicio = f.read(8);
            QVERIFY(svg ? inicio.startsWith("<?xml") : inicio.startsWith("\x89PNG"));
        }
        QVERIFY(!acciones->truncateLabels());
    }

    // The charts of the programme: the ticked projects (not yet stored) and their sections.
    void graficosDelPrograma() {
        presupuesto(QStringLiteral("100,0"));
        modelo()->marcar(filaDe("BANDERA"), true);
        pulsar("obGraficos");
        auto* pestana = en<PestanaGraficos>("pestanaGraficos");
        auto* conjunto = en<QComboBox>("cbxConjuntoGraficos");
        // Index 1 switches the charts from the commune's projects to the ticked ones: BANDERA,
        // plus ESTADO from the fixture.
        conjunto->setCurrentIndex(1);
        QCOMPARE(pestana->conjunto(), plan::graficos::Conjunto::Programa);

        QChart* curva = pestana->grafico(PestanaGraficos::Curva);
        QCOMPARE(curva->title(), QStringLiteral("Curva de eficiencia (programa)"));
        // ESTADO (B/C 0,9) is not eligible: only BANDERA is on the curve; no optimum.
        QCOMPARE(curva->series().size(), 2);
        const auto* linea = qobject_cast<QLineSeries*>(curva->series().at(0));
        // The origin and BANDERA alone; its point is cost 50 and net benefit 50 × 0.9 = 45.
        QCOMPARE(linea->count(), 2);
        QCOMPARE(linea->at(1), QPointF(50, 45));
        auto* acciones = qobject_cast<QBarCategoryAxis*>(
            pestana->grafico(PestanaGraficos::PorAccion)->axes(Qt::Vertical).at(0));
        QCOMPARE(acciones->categories(),
                 (QStringList{"REEMPLAZO DE LOSAS (1)", "SELLO DE GRIETAS (1)"}));

        // Back to index 0, the curve again holds the origin and the three eligible projects of the
        // commune.
        conjunto->setCurrentIndex(0);
        QCOMPARE(
            qobject_cast<QLineSeries*>(pestana->grafico(PestanaGraficos::Curva)->series().at(0))
                ->count(),
            4);
        // Looking at the programme charts does not change the ticks.
        pulsar("obProgrComunal");
        QCOMPARE(marcados(), (QStringList{"BANDERA", "ESTADO"}));
    }

    // Ticks and a budget not yet stored survive a look at another panel: coming back shows the
    // programme being made, and storing it stores what is shown.
    void otroPanelConservaMarcas_data() {
        QTest::addColumn<QString>("panel");
        QTest::newRow("Gráficos") << "obGraficos";
        QTest::newRow("Ficha de Proyectos") << "obFichaProyecto";
    }
    void otroPanelConservaMarcas() {
        QFETCH(QString, panel);
        // A year is set so that saving stores the budget under Santiago and 2026, where it is read
        // back below.
        ventana->fijarAno(QStringLiteral("2026"));
        modelo()->marcar(filaDe("BANDERA"), true);
        presupuesto(QStringLiteral("100,0"));
        pulsar(qPrintable(panel));
        QVERIFY(!en<QWidget>("Picture2")->isVisible());
        pulsar("obProgrComunal");
        QCOMPARE(marcados(), (QStringList{"BANDERA", "ESTADO"}));
        QCOMPARE(en<QLineEdit>("txtPresupuesto")->text(), QStringLiteral("100,0"));
        QCOMPARE(en<QLabel>("lblCostoProgr")->text(), QStringLiteral("80"));
        QVERIFY(en<QPushButton>("cmdGuardar")->isEnabled());
        // Nothing is written to the database until cmdGuardar; the programme cost 80 is BANDERA's
        // 50 plus ESTADO's 30.
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{0, 0, 0, 0, 1}));
        pulsar("cmdGuardar");
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{0, 1, 0, 0, 1}));
        QString error;
        // The budget is stored along with the ticks.
        QCOMPARE(plan::leerPresupuestoPrograma(QStringLiteral("Santiago"), 2026,
                                               Module1::conexion(), &error),
                 std::optional<double>(100));
    }

    // "Exportar a Excel" with ticks not stored asks first: "Cancelar" stores and writes
    // nothing; "Guardar y exportar" stores them and exports the programme shown.
    void exportarConMarcasSinGuardar_data() {
        QTest::addColumn<QString>("boton");
        QTest::newRow("Cancelar") << "Cancelar";
        QTest::newRow("Guardar y exportar") << "Guardar y exportar";
    }
    void exportarConMarcasSinGuardar() {
        QFETCH(QString, boton);
        const pruebas::CasaPruebas casa;
        // Only the "Cancelar" row leaves the programme unstored and exports nothing.
        const bool exporta = boton != QLatin1String("Cancelar");
        modelo()->marcar(filaDe("ALAMEDA"), true);
        const QString libro = casa.ruta(QStringLiteral("programa.xlsx"));
        // The file the fake save dialog returns if export goes ahead.
        falsa->escritorio.elegidos << libro;
        // Answers are taken in order: the first goes to the question about unsaved ticks, "Cerrar"
        // to the closing message, which is shown only after a successful export.
        falsa->mensajes.elegirBoton(boton);
        falsa->mensajes.elegirBoton(QStringLiteral("Cerrar"));
        pulsar("obExportarProgr");

        QCOMPARE(falsa->mensajes.mostrados.first().botones,
                 (QStringList{"Guardar y exportar", "Cancelar"}));
        // The save dialog is offered once on export and never on cancel. Apart from the workbook,
        // nothing is left in the test home folder.
        QCOMPARE(falsa->escritorio.propuestos.size(), exporta ? 1 : 0);
        QCOMPARE(QFileInfo::exists(libro), exporta);
        QCOMPARE(QDir(casa.path()).entryList(QDir::Files).size(), exporta ? 1 : 0);
        QCOMPARE(fixtura::incluidos(ids),
                 exporta ? (QList<int>{1, 0, 0, 0, 1}) : (QList<int>{0, 0, 0, 0, 1}));
        QCOMPARE(marcados(), (QStringList{"ALAMEDA", "ESTADO"}));
        // After "Guardar y exportar" nothing is left unsaved, so saving is disabled; after
        // "Cancelar" the ticks are still pending.
        QCOMPARE(en<QPushButton>("cmdGuardar")->isEnabled(), !exporta);
        QVERIFY(!en<QPushButton>("obExportarProgr")->isChecked());
        if (!exporta) {
            // Cancelling shows only the question.
            QCOMPARE(falsa->mensajes.mostrados.size(), 1);
            return;
        }
        QCOMPARE(falsa->mensajes.ultimoTexto(),
                 QStringLiteral("Libro guardado en ") + QDir::toNativeSeparators(libro));
        const pruebas::LectorXlsx x(libro);
        // The programme rows start at B15, in the order shown.
        QCOMPARE(x.valor("xl/worksheets/sheet1.xml", "B15"), QStringLiteral("ALAMEDA"));
        QCOMPARE(x.valor("xl/worksheets/sheet1.xml", "B16"), QStringLiteral("ESTADO"));
    }

    // The budget typed is stored with the programme for the commune and year, and shown again
    // after a restart, when the stored programme can be exported at once; another year has its
    // own, and its own projects.
    void presupuestoGuardadoConElPrograma() {
        ventana->fijarAno(QStringLiteral("2026"));
        QCOMPARE(en<QLineEdit>("txtPresupuesto")->text(), QString());
        // Typed as a Chilean writes it.
        auto* campo = en<QLineEdit>("txtPresupuesto");
        campo->setFocus();
        // Typed key by key with "." for thousands and "," for decimals; it is read as 150000.25.
        QTest::keyClicks(campo, QStringLiteral("150.000,25"));
        QVERIFY(en<QPushButton>("cmdGuardar")->isEnabled());
        pulsar("cmdGuardar");
        QString error;
        QCOMPARE(plan::leerPresupuestoPrograma(QStringLiteral("Santiago"), 2026,
                                               Module1::conexion(), &error),
                 std::optional<double>(150000.25));

        // A new window stands for a restart and must read the budget and programme back from the
        // database.
        ventana = std::make_unique<frmPlanInv>(falsa->plataforma());
        ventana->fijarAno(QStringLiteral("2026"));
        ventana->fijarComuna(QStringLiteral("Santiago"));
        ventana->abrir();
        pulsar("obProgrComunal");
        QCOMPARE(en<QLineEdit>("txtPresupuesto")->text(), QStringLiteral("150.000,25"));
        // Saving is disabled because the programme and budget shown match what is stored; export
        // works straight away.
        QVERIFY(!en<QPushButton>("cmdGuardar")->isEnabled());
        QVERIFY(en<QPushButton>("obExportarProgr")->isEnabled());
        QCOMPARE(marcados(), QStringList{"ESTADO"});

        // Leaving asks nothing: the budget shown is the one stored.
        const qsizetype antes = falsa->mensajes.mostrados.size();
        pulsar("obTerminar");
        QCOMPARE(falsa->mensajes.mostrados.size(), antes);

        // The same window is switched to another year and opened again.
        ventana->fijarAno(QStringLiteral("2028"));
        ventana->abrir();
        pulsar("obProgrComunal");
        // A new year starts with no projects and no programme, not last year's.
        QCOMPARE(modelo()->proyectosCargados(), 0);
        QCOMPARE(en<QLineEdit>("txtPresupuesto")->text(), QString());
        // A zero budget for a year with nothing stored leaves nothing to save.
        presupuesto(QStringLiteral("0,0"));
        QVERIFY(!en<QPushButton>("cmdGuardar")->isEnabled());
    }
};

TELPA_PRUEBA(TestVentanaPrograma)
#include "TestVentanaPrograma.moc"
