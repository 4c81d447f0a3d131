/*
 * Tests the section history, the network report commands and the windows against a network stored
 * in a temporary database. `init` creates a fresh `BaseTemporal` for each test and inserts three
 * inspections on two sections, recording their stored section ids in `tramos`; `cleanup` drops the
 * database. Each test then reads through `Module1::conexion()`. It does so either directly
 * (`leerHistorial`), through the command-line entry points wrapped by `orden`, or through the plan
 * window, history dialog and section list built on a fake platform. Output files go to one
 * temporary directory shared by the whole test object.
 */
#include "BaseTemporal.h"
#include "Controles.h"
#include "Dobles.h"
#include "FixturaRed.h"
#include "LectorXlsx.h"
#include "RegistroPruebas.h"
#include "SalidaPruebas.h"

#include "plan/ComandoRed.h"
#include "plan/RedAnual.h"
#include "plan/gui/DialogoHistorial.h"
#include "plan/gui/PestanaRed.h"
#include "plan/gui/VentanaTramos.h"
#include "plan/gui/frmPlanInv.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// A section's history and the network's report read from a stored network: a section
// repaved in 2026 and inspected again in 2027, another left since 2026.
class TestRedGuardada : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;
    // Filled by `insertarRed` and looked up by fixture section number 1 or 2, because the stored
    // ids are assigned at insert time.
    QHash<qint64, qint64> tramos;
    // Lives as long as the test object, so files from earlier tests or rows can still be there.
    // `ordenRed` removes its target first for this reason.
    QTemporaryDir dir;

    // Section 1 is inspected in 2026 and again in 2027; section 2 only in 2026.
    static QList<fixtura::InspeccionRed> red() {
        fixtura::InspeccionRed repavimentada;
        repavimentada.tramo = 1;
        repavimentada.ano = 2026;
        repavimentada.fecha = QStringLiteral("2026-03-10");
        repavimentada.p = 1.2;
        repavimentada.accion = QStringLiteral("REPAVIMENTACIÓN");
        repavimentada.presupuesto = 1000;
        repavimentada.programado = true;
        repavimentada.anoEjecucion = 2026;
        repavimentada.costoReal = 950;
        // The copy keeps section 1's other fields. The execution year and real cost are reset so
        // the 2027 row does not inherit the 2026 execution.
        fixtura::InspeccionRed despues = repavimentada;
        despues.ano = 2027;
        despues.fecha = QStringLiteral("2027-04-01");
        despues.p = 3.4;
        despues.accion = QStringLiteral("SELLO ASFÁLTICO");
        despues.presupuesto = 50;
        despues.programado = false;
        despues.anoEjecucion.reset();
        despues.costoReal.reset();
        fixtura::InspeccionRed otra;
        otra.tramo = 2;
        otra.ano = 2026;
        otra.fecha = QStringLiteral("2026-03-11");
        otra.p = 2.2;
        otra.presupuesto = 300;
        // Stored after the newer inspection: the date orders the history, not the number.
        return {despues, otra, repavimentada};
    }

    // Runs either the history command or the network command, with streams that are thrown away
    // unless the caller passes its own. Only the network command takes the fixed clock. The
    // history command gets an empty year slot. The exit codes the tests expect are 0 for written
    // output, 1 when data is missing and 2 for malformed arguments.
    int orden(bool historial, const QString& comuna, const QString& ano, const QString& salida,
              QString* out = nullptr, QString* err = nullptr) {
        QString s, e;
        QTextStream so(out ? out : &s), se(err ? err : &e);
        platform::RelojFijo reloj(QDateTime(QDate(2027, 10, 1), QTime(9, 0)));
        return historial
                   ? plan::ordenHistorial({comuna, {}, salida}, so, se, Module1::conexion())
                   : plan::ordenRed({comuna, ano, salida}, reloj, so, se, Module1::conexion());
    }

    static QString leer(const QString& ruta) {
        QFile f(ruta);
        // A file that cannot be opened reads as empty, so the later `contains` checks fail and do
        // not crash.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void init() {
        base = std::make_unique<BaseTemporal>();
        fixtura::insertarRed(red(), &tramos);
    }
    void cleanup() { base.reset(); }

    void historialDeUnTramo() {
        const plan::Lectura<plan::red::Inspeccion> l =
            plan::red::leerHistorial(tramos.value(1), Module1::conexion());
        QVERIFY2(l.ok(), qPrintable(l.error));
        // Section 1 has two inspections. The first is the 2026 one, although it was stored after
        // the 2027 one.
        QCOMPARE(l.filas.size(), 2);
        const plan::red::Inspeccion& antes = l.filas.at(0);
        const plan::red::Inspeccion& despues = l.filas.at(1);
        QCOMPARE(antes.ano, 2026);
        QCOMPARE(antes.fecha, QDate(2026, 3, 10));
        QCOMPARE(antes.p, std::optional<double>(1.2));
        QCOMPARE(antes.accion, QStringLiteral("REPAVIMENTACIÓN"));
        QCOMPARE(antes.presupuesto, std::optional<double>(1000));
        QVERIFY(antes.programado);
        QCOMPARE(antes.anoEjecucion, std::optional<int>(2026));
        QCOMPARE(antes.costoReal, std::optional<double>(950));
        QCOMPARE(despues.ano, 2027);
        QCOMPARE(despues.p, std::optional<double>(3.4));
        QVERIFY(!despues.programado);
        QVERIFY(!despues.anoEjecucion);
        // The 2027 inspection's project id must map back to the same stored section.
        QCOMPARE(plan::red::tramoDeProyecto(despues.idProyecto, Module1::conexion()),
                 tramos.value(1));
    }

    void ordenRed_data() {
        QTest::addColumn<QString>("comuna");
        QTest::addColumn<QString>("ano");
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("mensaje"); // part of the error output
        // An empty year with a workbook writes every year; a year with a CSV writes only that
        // year.
        QTest::newRow("libro") << "13101"
                               << ""
                               << "red.xlsx" << 0 << "";
        QTest::newRow("csv de un año") << "13101"
                                       << "2027"
                                       << "red.csv" << 0 << "";
        QTest::newRow("comuna sin inspecciones")
            << "13102"
            << ""
            << "red.csv" << 1 << "no tiene inspecciones guardadas";
        QTest::newRow("comuna inexistente")
            << "99999"
            << ""
            << "red.csv" << 1 << "No hay una comuna con el código «99999»";
        // The message lists the years that do exist for the commune.
        QTest::newRow("año sin inspecciones") << "13101"
                                              << "2025"
                                              << "red.csv" << 1 << "tiene de 2026, 2027";
        // Code 2 rows fail on argument form (5-digit code, 4-digit year, extension) before any
        // data lookup.
        QTest::newRow("código mal escrito") << "131"
                                            << ""
                                            << "red.csv" << 2 << "5 dígitos";
        QTest::newRow("año mal escrito") << "13101"
                                         << "27"
                                         << "red.csv" << 2 << "4 dígitos";
        QTest::newRow("ni libro ni csv") << "13101"
                                         << ""
                                         << "red.txt" << 2 << ".xlsx o .csv";
    }
    void ordenRed() {
        QFETCH(QString, comuna);
        QFETCH(QString, ano);
        QFETCH(QString, archivo);
        QFETCH(QString, mensaje);
        const QString ruta = dir.filePath(archivo);
        QFile::remove(ruta);
        QString err;
        QTEST(orden(false, comuna, ano, ruta, nullptr, &err), "estado");
        QVERIFY2(err.contains(mensaje), qPrintable(err));
        // The output file must exist exactly when no error is expected. Failed commands must leave
        // nothing behind.
        QCOMPARE(QFile::exists(ruta), mensaje.isEmpty());
        if (archivo.endsWith(QLatin1String(".csv")) && mensaje.isEmpty()) {
            const QStringList lineas = leer(ruta).split(u'\n', Qt::SkipEmptyParts);
            // The 2027 share is by length: section 1's 100 m out of the 200 m total gives 50.
            // Section 2 is carried from 2026, but its 300 budget is not 2027 backlog, so only
            // section 1's 50 is pending.
            QVERIFY(lineas.contains(QStringLiteral("2027;Red;Total;2;200;1400;100;")));
            QVERIFY(lineas.contains(QStringLiteral("2027;Condicion;Muy bueno;1;100;700;50;")));
            QVERIFY(lineas.contains(QStringLiteral("2027;Pendiente;Pendiente;1;;;;50")));
            QVERIFY(!lineas.join(u'\n').contains(QStringLiteral("2026;")));
        } else if (mensaje.isEmpty()) {
            // The latest year first; the years side by side in "Por año".
            const pruebas::LectorXlsx libro(ruta);
            QVERIFY(libro.valido());
            QVERIFY(libro.valor("xl/worksheets/sheet1.xml", "A1").contains(QStringLiteral("2027")));
            QCOMPARE(libro.valor("xl/worksheets/sheet2.xml", "B3"), QStringLiteral("2026"));
            QCOMPARE(libro.valor("xl/worksheets/sheet2.xml", "C3"), QStringLiteral("2027"));
            QCOMPARE(libro.valor("xl/worksheets/sheet2.xml", "B4"), QStringLiteral("100"));
            QCOMPARE(libro.valor("xl/worksheets/sheet2.xml", "C8"), QStringLiteral("100"));
        }
    }

    void ordenHistorial() {
        QString out, err;
        // With no output path, the history goes to standard output.
        QCOMPARE(orden(true, QStringLiteral("13101"), {}, {}, &out, &err), 0);
        const QStringList lineas = out.split(u'\n', Qt::SkipEmptyParts);
        // One heading plus three inspections: section 1 twice and section 2 once.
        QCOMPARE(lineas.size(), 4);
        QVERIFY(lineas.at(0).startsWith(QStringLiteral("idTramo;CalleCalz;")));
        // By section, then date: the 2026 inspection of section 1 before its 2027 one.
        QVERIFY(lineas.at(1).contains(QStringLiteral(";2026;2026-03-10;")));
        QVERIFY(
            lineas.at(1).contains(QStringLiteral(";Muy malo;REPAVIMENTACIÓN;1000;Sí;2026;950")));
        QVERIFY(lineas.at(2).contains(QStringLiteral(";2027;2027-04-01;")));
        QVERIFY(lineas.at(3).contains(QStringLiteral("CALLE 2")));
        const QString libro = dir.filePath(QStringLiteral("historial.xlsx"));
        QCOMPARE(orden(true, QStringLiteral("13101"), {}, libro), 0);
        QVERIFY(pruebas::LectorXlsx(libro).valido());
        // An unsupported extension is rejected with code 2. Commune 13102 has no inspections, so
        // it returns 1.
        QCOMPARE(orden(true, QStringLiteral("13101"), {}, dir.filePath(QStringLiteral("h.pdf"))),
                 2);
        QCOMPARE(orden(true, QStringLiteral("13102"), {}, {}), 1);
    }

    // "Estado de la red" in the plan window, and the history dialog, built offscreen from the
    // stored network.
    void ventanas() {
        platform::PlataformaFalsa falsa;
        frmPlanInv ventana(falsa.plataforma());
        ventana.fijarComuna(QStringLiteral("Santiago"));
        ventana.abrir();
        control<QPushButton>(&ventana, "obEstadoRed")->click();
        // Pressing the button must show the network tab in place of `Picture1` and raise no
        // message.
        QVERIFY(control<QWidget>(&ventana, "pestanaRed")->isVisibleTo(&ventana));
        QVERIFY(!control<QWidget>(&ventana, "Picture1")->isVisibleTo(&ventana));
        QCOMPARE(falsa.mensajes.mostrados.size(), 0);
        auto* anos = control<QComboBox>(&ventana, "cbxAnoRed");
        QCOMPARE(anos->count(), 2);
        // Both stored years are offered, with the latest selected.
        QCOMPARE(anos->currentText(), QStringLiteral("2027"));
        auto* tabla = control<QTreeWidget>(&ventana, "trvEstadoRed");
        QStringList filas;
        for (int i = 0; i < tabla->topLevelItemCount(); ++i)
            filas << tabla->topLevelItem(i)->text(0).trimmed() + u'|' +
                         tabla->topLevelItem(i)->text(1);
        QVERIFY2(filas.contains(QStringLiteral("Muy bueno (3,0 o más)|1")),
                 qPrintable(filas.join(u',')));
        // Index 0 is 2026, where section 1's P 1,2 falls in "Muy malo". The tree rebuilds on
        // selection without any other call.
        anos->setCurrentIndex(0);
        filas.clear();
        for (int i = 0; i < tabla->topLevelItemCount(); ++i)
            filas << tabla->topLevelItem(i)->text(0).trimmed() + u'|' +
                         tabla->topLevelItem(i)->text(1);
        QVERIFY(filas.contains(QStringLiteral("Muy malo (menor que 1,5)|1")));
        auto* red = ventana.findChild<PestanaRed*>();
        QVERIFY(red);
        QVERIFY(!red->grafico(PestanaRed::Condicion)->series().isEmpty());
        const QString svg = dir.filePath(QStringLiteral("condicion.svg"));
        // An empty string from `exportar` is taken as success, and the file is then checked for
        // SVG content.
        QCOMPARE(red->exportar(PestanaRed::Condicion, pruebas::salida(svg), true), QString());
        QVERIFY(leer(svg).contains(QStringLiteral("<svg")));

        DialogoHistorial dialogo(falsa.plataforma());
        QVERIFY(dialogo.cargar(tramos.value(1), Module1::conexion()));
        QCOMPARE(dialogo.tabla()->rowCount(), 2);
        // P is shown with two decimals and a comma.
        QCOMPARE(dialogo.tabla()->item(1, 6)->text(), QStringLiteral("3,40"));
        QCOMPARE(dialogo.tabla()->item(0, 11)->text(), QStringLiteral("2026"));
        // P, one set per action, and the executed work.
        QCOMPARE(dialogo.vistaGrafico()->chart()->series().size(), 4);
        const QString csv = dir.filePath(QStringLiteral("tramo.csv"));
        QVERIFY(dialogo.exportar(pruebas::salida(csv)).ok());
        // Three line ends, one each for the heading and section 1's two inspections.
        QCOMPARE(leer(csv).count(u'\n'), 3);
    }

    // "Tramos de la comuna": each section with its last inspection; a rename asked and told;
    // two sections merged into the one chosen, every inspection kept.
    void listaDeTramos() {
        // The list holds one row per section, carrying its latest inspection and its inspection
        // count.
        platform::PlataformaFalsa falsa;
        VentanaTramos ventana(falsa.plataforma());
        QVERIFY(ventana.cargar(QStringLiteral("13101"), QStringLiteral("Santiago"),
                               Module1::conexion()));
        QCOMPARE(ventana.tramos().size(), 2);
        const survey::TramoRed& primero = ventana.tramos().at(0);
        QCOMPARE(primero.idTramo, tramos.value(1));
        QCOMPARE(primero.ano, std::optional<int>(2027));
        QCOMPARE(primero.p, std::optional<double>(3.4));
        QCOMPARE(primero.inspecciones, 2);
        auto* buscar = control<QLineEdit>(&ventana, "txtBuscarTramo");
        // The search is lowercase but still matches "CALLE 2", and it hides section 1's row.
        buscar->setText(QStringLiteral("calle 2"));
        auto* lista = control<QTreeWidget>(&ventana, "trvTramos");
        QVERIFY(lista->topLevelItem(0)->isHidden());
        QVERIFY(!lista->topLevelItem(1)->isHidden());
        buscar->clear();

        // Answers yes to the confirmation that `renombrar` asks, so the rename goes through.
        falsa.mensajes.responder(true);
        survey::NombreTramo nuevo = primero.nombre;
        nuevo.calle = QStringLiteral("LOS AROMOS");
        QVERIFY(ventana.renombrar(tramos.value(1), nuevo));
        QVERIFY(ventana.cambiado());
        QVERIFY(falsa.mensajes.ultimoTexto().contains(QStringLiteral("LOS AROMOS")));

        ventana.elegir({tramos.value(1), tramos.value(2)});
        QVERIFY(control<QPushButton>(&ventana, "cmdFusionarTramos")->isEnabled());
        // Cancelling the merge must change nothing.
        falsa.mensajes.elegirBoton(QStringLiteral("Cancelar"));
        QVERIFY(!ventana.fusionar());
        QCOMPARE(ventana.tramos().size(), 2);
        // Sections 1 and 2 are chosen again before the real merge.
        ventana.elegir({tramos.value(1), tramos.value(2)});
        // Listed by street: CALLE 2 before LOS AROMOS, which is kept.
        QCOMPARE(ventana.tramos().at(1).idTramo, tramos.value(1));
        // The second listed section is section 1 (LOS AROMOS), so it is the one kept.
        falsa.mensajes.elegirBoton(QStringLiteral("Conservar el 2"));
        QVERIFY(ventana.fusionar());
        QCOMPARE(ventana.tramos().size(), 1);
        QCOMPARE(ventana.tramos().at(0).idTramo, tramos.value(1));
        // Both sections' inspections now belong to section 1, and the stored history agrees.
        QCOMPARE(ventana.tramos().at(0).inspecciones, 3);
        QVERIFY(falsa.mensajes.ultimoTexto().contains(QStringLiteral("las 3 inspecciones")));
        QCOMPARE(plan::red::leerHistorial(tramos.value(1), Module1::conexion()).filas.size(), 3);
    }
};

TELPA_PRUEBA(TestRedGuardada)
#include "TestRedGuardada.moc"
