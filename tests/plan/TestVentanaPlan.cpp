/*
 * Drives the plan window through its widgets as a user would, against a temporary database seeded
 * with four projects, and checks what the lists, labels, buttons, stored ticks and messages show
 * afterwards. Each test gets a fresh database, fake platform and window from init, and cleanup
 * destroys them in the reverse order. Helpers find child widgets by object name, read one column
 * or the check states of a tree view, and click either a cell's centre or the check indicator
 * where the style places it. The fake platform records every message shown and the files proposed,
 * chosen and opened, and replays queued answers, so a test scripts each dialog before the click
 * that raises it and then inspects what the window said.
 */
#include "BaseTemporal.h"
#include "CasaPruebas.h"
#include "Controles.h"
#include "Dobles.h"
#include "FixturaPlan.h"
#include "LectorXlsx.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "plan/OrdenExportar.h"
#include "plan/PlanModelos.h"
#include "plan/gui/frmPlanInv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

// The plan window driven as the user does: selectors, clicks in the lists, the store button.
class TestVentanaPlan : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;
    // Fake platform handed to the window; its mensajes and escritorio both script the dialogs and
    // record what the window shows and opens.
    std::unique_ptr<platform::PlataformaFalsa> falsa;
    // Built in init on the fake platform and reset first in cleanup, so the window never outlives
    // the platform it was built on.
    std::unique_ptr<frmPlanInv> ventana;

    // Looks up a child of the window by object name through control<T>; every name used is the
    // window's own widget name, such as "lvwVisorProyecto".
    template <typename T> T* en(const char* nombre) { return control<T>(ventana.get(), nombre); }
    // The project list of the sheet panel.
    QTreeView* proyectos() { return en<QTreeView>("lvwVisorProyecto"); }
    // The programme list, whose column 0 carries the check boxes that marcas reads.
    QTreeView* programa() { return en<QTreeView>("lvwVisorSeleccion"); }
    // Text of a label, found by object name.
    QString texto(const char* etiqueta) { return en<QLabel>(etiqueta)->text(); }
    // Whether a push button is enabled; most assertions on the window's state go through this.
    bool habilitado(const char* boton) { return en<QPushButton>(boton)->isEnabled(); }

    // Display text of column col for each row, in the order the view's model gives them, so an
    // active sort or search shows in the result.
    static QStringList columna(QTreeView* v, int col) {
        QStringList r;
        for (int i = 0; i < v->model()->rowCount(); ++i)
            r << v->model()->index(i, col).data().toString();
        return r;
    }
    // True only where column 0's CheckStateRole is exactly Qt::Checked; any other state counts as
    // false.
    static QList<bool> marcas(QTreeView* v) {
        QList<bool> r;
        for (int i = 0; i < v->model()->rowCount(); ++i)
            r << (v->model()->index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
        return r;
    }
    // Clicks the centre of the cell's visual rectangle in viewport coordinates; col defaults to 1
    // rather than the check column 0.
    static void clicFila(QTreeView* v, int fila, int col = 1) {
        const QRect r = v->visualRect(v->model()->index(fila, col));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }
    // A click on the row's check box, where the style draws it.
    static void clicCasilla(QTreeView* v, int fila) {
        // Builds the same view item option the view would use, so the style computes the
        // indicator's rectangle as it does when drawing.
        QStyleOptionViewItem opt;
        opt.initFrom(v);
        opt.rect = v->visualRect(v->model()->index(fila, 0));
        // The style gives a check indicator rectangle only when the option declares that the item
        // has one.
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        // The rectangle is relative to the cell's visual rectangle, which is already in viewport
        // coordinates, so its centre can be clicked directly.
        const QRect r = v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, v);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Three projects of Santiago and one of Tortel.
    QList<qint64> ids;
    // Must run before abrirEn, because opening reads the commune's projects from the database.
    void sembrar() {
        using fixtura::tramo;
        // ids keep the insertion order the tests index by: 0 AV. MATTA (1 234 UF, B/C 0,8, stored
        // ticked), 1 LIRA (50, no B/C), 2 ARTURO PRAT (2 000 000, B/C 1,5), 3 CALETA of code
        // 11303; fixtura::incluidos(ids) answers in that order.
        ids = fixtura::insertar({
            tramo({QStringLiteral("13101"), QStringLiteral("AV. MATTA"), 1234, 0.8, true},
                  QStringLiteral("NORTE"), QStringLiteral("SAN DIEGO"),
                  QStringLiteral("SANTA ROSA")),
            tramo({QStringLiteral("13101"), QStringLiteral("LIRA"), 50, std::nullopt},
                  QStringLiteral("ÚNICA"), QStringLiteral("MATTA"), QStringLiteral("COPIAPÓ")),
            tramo({QStringLiteral("13101"), QStringLiteral("ARTURO PRAT"), 2000000, 1.5},
                  QStringLiteral("SUR"), QStringLiteral("ALAMEDA"), QStringLiteral("TARAPACÁ")),
            tramo({QStringLiteral("11303"), QStringLiteral("CALETA"), 10, 3.0},
                  QStringLiteral("ÚNICA"), QStringLiteral("A"), QStringLiteral("B")),
        });
    }

    // The commune is set before abrir so the window loads that commune's lists on opening.
    void abrirEn(const QString& comuna) {
        ventana->fijarComuna(comuna);
        ventana->abrir();
        // Waiting for exposure gives the views real geometry, which the clicks at visual
        // rectangles need.
        QVERIFY(QTest::qWaitForWindowExposed(ventana.get()));
    }

private slots:
    // Each test starts from a new database, so ticks and removals never leak between tests.
    void init() {
        base = std::make_unique<BaseTemporal>();
        falsa = std::make_unique<platform::PlataformaFalsa>();
        // The window is created last, on the platform the fake provides.
        ventana = std::make_unique<frmPlanInv>(falsa->plataforma());
    }
    // Reverse order of init: window, then platform, then database.
    void cleanup() {
        ventana.reset();
        falsa.reset();
        base.reset();
    }

    // Providencia has none of the seeded projects: both lists empty, cost "0", no export or store
    // possible, and no message shown.
    void comunaSinProyectos() {
        sembrar();
        abrirEn(QStringLiteral("Providencia"));
        QCOMPARE(proyectos()->model()->rowCount(), 0);
        QCOMPARE(texto("lblVisorSelecc"), QString());
        QVERIFY(!habilitado("obExportarExcel"));
        en<QPushButton>("obProgrComunal")->click();
        QCOMPARE(programa()->model()->rowCount(), 0);
        QCOMPARE(texto("lblCostoProgr"), QStringLiteral("0"));
        QVERIFY(!habilitado("cmdGuardar"));
        QVERIFY(!habilitado("obExportarProgr"));
        QVERIFY(falsa->mensajes.mostrados.isEmpty());
    }

    // Projects by number; the first one is marked at once, and a click marks another.
    void listaDeProyectosYProyectoMarcado() {
        sembrar();
        abrirEn(QStringLiteral("Santiago"));
        // Opening selects the project sheet panel: Picture1 shown, the programme panel Picture2
        // hidden.
        QVERIFY(en<QPushButton>("obFichaProyecto")->isChecked());
        QVERIFY(en<QWidget>("Picture1")->isVisible());
        QVERIFY(!en<QWidget>("Picture2")->isVisible());
        QCOMPARE(columna(proyectos(), plan::ModeloFicha::Calle),
                 (QStringList{"AV. MATTA", "LIRA", "ARTURO PRAT"}));
        QCOMPARE(proyectos()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("N°"));
        // The number column shows the database ids, in insertion order before any sort.
        QCOMPARE(columna(proyectos(), plan::ModeloFicha::Numero),
                 (QStringList{QString::number(ids.at(0)), QString::number(ids.at(1)),
                              QString::number(ids.at(2))}));
        // The label reads street, two spaces, the pavement side in parentheses, then "Desde" and
        // "Hasta".
        QCOMPARE(texto("lblVisorSelecc"),
                 QStringLiteral("AV. MATTA  (Calzada: NORTE)  Desde: SAN DIEGO Hasta: SANTA ROSA"));
        QVERIFY(habilitado("obExportarExcel"));

        // Row 2 is ARTURO PRAT; the click moves the mark to it and proyectoMarcado returns its id.
        clicFila(proyectos(), 2);
        QCOMPARE(texto("lblVisorSelecc"),
                 QStringLiteral("ARTURO PRAT  (Calzada: SUR)  Desde: ALAMEDA Hasta: TARAPACÁ"));
        QCOMPARE(ventana->proyectoMarcado(), ids.at(2));
    }

    // Each project shows its number, pavement, action, budget, B/C and survey date; numbers
    // and dates sort as such (a missing one last); the marked project stays marked through a
    // sort, and through a search by street while it is shown.
    void fichaOrdenYBusqueda() {
        sembrar();
        // A fourth Santiago project, budget 700 and B/C 1,1, so four rows show.
        const QList<qint64> otro = fixtura::insertar(
            {{QStringLiteral("13101"), QStringLiteral("AV. IRARRÁZAVAL"), 700, 1.1}});
        pruebas::Sql q;
        // Dates are stored as dd-mm-yy text; "no es fecha" cannot be read as a date, so it shows
        // empty and must sort last.
        for (const auto& [id, fecha] :
             {std::pair{ids.at(0), "31-12-26"}, std::pair{ids.at(1), "05-01-27"},
              std::pair{ids.at(2), "12-12-26"}, std::pair{otro.at(0), "no es fecha"}})
            QVERIFY(q.exec(QStringLiteral("UPDATE InformacionTerreno SET AnoInform = '%1'"
                                          " WHERE idProyecto = %2")
                               .arg(QLatin1String(fecha))
                               .arg(id)));
        abrirEn(QStringLiteral("Santiago"));
        using F = plan::ModeloFicha;
        QCOMPARE(columna(proyectos(), F::Pavimento).first(), QStringLiteral("HORMIGÓN"));
        QCOMPARE(columna(proyectos(), F::Accion).first(), QStringLiteral("SELLO DE GRIETAS"));
        // Amounts use a dot for thousands and a comma for decimals: 1234 shows as "1.234".
        QCOMPARE(columna(proyectos(), F::Presupuesto),
                 (QStringList{"1.234", "50", "2.000.000", "700"}));
        QCOMPARE(columna(proyectos(), F::BC), (QStringList{"0,8", "", "1,5", "1,1"}));
        // Two-digit years show as 20yy, and LIRA's "05-01-27" becomes 05-01-2027.
        QCOMPARE(columna(proyectos(), F::Fecha),
                 (QStringList{"31-12-2026", "05-01-2027", "12-12-2026", ""}));

        // LIRA is row 1 before any sort; its label is kept to check that sorting leaves the mark
        // on it.
        clicFila(proyectos(), 1); // LIRA
        const QString lira = texto("lblVisorSelecc");
        const auto orden = [&](int col, Qt::SortOrder o) {
            proyectos()->sortByColumn(col, o);
            return columna(proyectos(), F::Calle);
        };
        // Ascending by number, not text: 50, 700, 1 234, 2 000 000; as text "1.234" would come
        // before "50".
        QCOMPARE(orden(F::Presupuesto, Qt::AscendingOrder),
                 (QStringList{"LIRA", "AV. IRARRÁZAVAL", "AV. MATTA", "ARTURO PRAT"}));
        QCOMPARE(orden(F::Presupuesto, Qt::DescendingOrder),
                 (QStringList{"ARTURO PRAT", "AV. MATTA", "AV. IRARRÁZAVAL", "LIRA"}));
        // 0,8 then 1,1 then 1,5, and LIRA without B/C last.
        QCOMPARE(orden(F::BC, Qt::AscendingOrder),
                 (QStringList{"AV. MATTA", "AV. IRARRÁZAVAL", "ARTURO PRAT", "LIRA"}));
        // As dates 12-12-2026, 31-12-2026, 05-01-2027, then the unreadable date; as text
        // "05-01-27" would come first.
        QCOMPARE(orden(F::Fecha, Qt::AscendingOrder),
                 (QStringList{"ARTURO PRAT", "AV. MATTA", "LIRA", "AV. IRARRÁZAVAL"}));
        // The project inserted last has the highest number and comes first in descending order.
        QCOMPARE(orden(F::Numero, Qt::DescendingOrder),
                 (QStringList{"AV. IRARRÁZAVAL", "ARTURO PRAT", "LIRA", "AV. MATTA"}));
        // After five sorts the label still describes LIRA and proyectoMarcado is still its id.
        QCOMPARE(texto("lblVisorSelecc"), lira);
        QCOMPARE(ventana->proyectoMarcado(), ids.at(1));

        // The search ignores case and accents; a marked project no longer shown gives its mark
        // to the first one shown.
        auto* buscar = en<QLineEdit>("txtBuscarCalle");
        // Lower case without the accent still finds IRARRÁZAVAL; LIRA is no longer shown, so the
        // mark moves to the only row left.
        buscar->setText(QStringLiteral("irarrazaval"));
        QCOMPARE(columna(proyectos(), F::Calle), QStringList{"AV. IRARRÁZAVAL"});
        QCOMPARE(ventana->proyectoMarcado(), otro.at(0));
        // Both AV. streets match, IRARRÁZAVAL first because the descending number sort is still in
        // force; the mark stays where it is because that row is still shown.
        buscar->setText(QStringLiteral("av."));
        QCOMPARE(columna(proyectos(), F::Calle), (QStringList{"AV. IRARRÁZAVAL", "AV. MATTA"}));
        QCOMPARE(ventana->proyectoMarcado(), otro.at(0));
        // With no row shown, no project is marked: the label is empty and the sheet export is
        // disabled.
        buscar->setText(QStringLiteral("ninguna"));
        QCOMPARE(proyectos()->model()->rowCount(), 0);
        QCOMPARE(texto("lblVisorSelecc"), QString());
        QVERIFY(!habilitado("obExportarExcel"));
        // Clearing the search shows all four rows again and enables the export.
        buscar->clear();
        QCOMPARE(proyectos()->model()->rowCount(), 4);
        QVERIFY(habilitado("obExportarExcel"));
    }

    // The programme by B/C with its texts and stored ticks; a tick recomputes the cost.
    void programaYCosto() {
        sembrar();
        abrirEn(QStringLiteral("Santiago"));
        // Choosing the programme swaps the panels: Picture2 shown, Picture1 hidden.
        en<QPushButton>("obProgrComunal")->click();
        QVERIFY(!en<QWidget>("Picture1")->isVisible());
        QVERIFY(en<QWidget>("Picture2")->isVisible());
        // Only Santiago's three projects, by B/C from highest down; LIRA, without B/C, comes last.
        QCOMPARE(columna(programa(), 0), (QStringList{"ARTURO PRAT", "AV. MATTA", "LIRA"}));
        QCOMPARE(columna(programa(), 4), (QStringList{"2.000.000", "1.234", "50"}));
        QCOMPARE(columna(programa(), 6), (QStringList{"1,5", "0,8", ""}));
        // The column with the project id stays in the model but is hidden from the user.
        QVERIFY(programa()->isColumnHidden(plan::ModeloPrograma::IdPr));
        QCOMPARE(programa()->model()->index(0, 4).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        // Only AV. MATTA is stored as ticked, so the cost is its 1.234.
        QCOMPARE(marcas(programa()), (QList<bool>{false, true, false}));
        QCOMPARE(texto("lblCostoProgr"), QStringLiteral("1.234"));
        // Nothing differs from what is stored yet, so there is nothing to save.
        QVERIFY(!habilitado("cmdGuardar"));
        // Choosing the programme clears the marked project.
        QCOMPARE(texto("lblVisorSelecc"), QString());
        QVERIFY(!habilitado("obExportarExcel"));

        // Ticking LIRA adds its 50: 1 234 + 50 = 1 284, and the changed tick enables saving.
        clicCasilla(programa(), 2);
        QCOMPARE(marcas(programa()), (QList<bool>{false, true, true}));
        QCOMPARE(texto("lblCostoProgr"), QStringLiteral("1.284"));
        QVERIFY(habilitado("cmdGuardar"));
        // Ticks on screen are not stored until "Guardar Programación".
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{1, 0, 0, 0}));
    }

    void guardarProgramacion() {
        sembrar();
        abrirEn(QStringLiteral("Santiago"));
        en<QPushButton>("obProgrComunal")->click();
        // The stored programme (AV. MATTA) can be exported at once.
        QVERIFY(habilitado("obExportarProgr"));
        // Ticks ARTURO PRAT, row 0 by B/C.
        clicCasilla(programa(), 0);
        en<QPushButton>("cmdGuardar")->click();
        // The store now holds AV. MATTA and ARTURO PRAT, and the cost is 2 000 000 + 1 234.
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{1, 0, 1, 0}));
        QVERIFY(!habilitado("cmdGuardar"));
        QVERIFY(habilitado("obExportarProgr"));
        // The programme export button does not stay pressed.
        QVERIFY(!en<QPushButton>("obExportarProgr")->isChecked());
        QCOMPARE(texto("lblCostoProgr"), QStringLiteral("2.001.234"));

        // Unticking everything disables the export and stores False for every listed project.
        clicCasilla(programa(), 0);
        // With rows 0 and 1 unticked nothing is ticked on screen; the cost falls to "0" and the
        // export is disabled even before storing.
        clicCasilla(programa(), 1);
        QCOMPARE(texto("lblCostoProgr"), QStringLiteral("0"));
        QVERIFY(!habilitado("obExportarProgr"));
        en<QPushButton>("cmdGuardar")->click();
        // Storing writes false for every listed project; CALETA, of another commune, was already
        // 0.
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{0, 0, 0, 0}));
        QVERIFY(!habilitado("obExportarProgr"));
        QVERIFY(falsa->mensajes.mostrados.isEmpty());
    }

    // Another user stored ticks of the commune after it was shown: storing keeps theirs beside
    // the user's own, reloads the list and says so.
    void guardarProgramacionModificadaPorOtro() {
        sembrar();
        abrirEn(QStringLiteral("Santiago"));
        en<QPushButton>("obProgrComunal")->click();
        QCOMPARE(marcas(programa()), (QList<bool>{false, true, false}));
        // The user ticks ARTURO PRAT on screen, then a direct call stores AV. MATTA false and LIRA
        // true as another user would.
        clicCasilla(programa(), 0);
        QCOMPARE(
            plan::guardarProgramacion({{ids.at(0), false}, {ids.at(1), true}}, Module1::conexion()),
            QString());

        en<QPushButton>("cmdGuardar")->click();
        // The store keeps the other user's two ticks beside the user's ARTURO PRAT: MATTA 0, LIRA
        // 1, PRAT 1.
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{0, 1, 1, 0}));
        QCOMPARE(falsa->mensajes.ultimoTexto(),
                 QStringLiteral("La programación fue modificada por otro usuario; se recargó."));
        // After the reload the rows read PRAT, MATTA, LIRA by B/C, so their marks are true, false,
        // true.
        QCOMPARE(marcas(programa()), (QList<bool>{true, false, true}));
        QVERIFY(!habilitado("cmdGuardar"));
    }

    // Ticks not yet stored: "Volver" asks. "Sí" stores them and leaves, "No" leaves them
    // unstored, "Cancelar" stays with them on screen. Stored ticks leave without a question.
    void volverConMarcasSinGuardar_data() {
        using R = platform::Mensajes::Respuesta;
        // Whether the untick is stored before "Volver" is pressed.
        QTest::addColumn<bool>("guardarAntes");
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QList<int>>("incluidos");
        // "Sí" stores the untick, so AV. MATTA ends at 0.
        QTest::newRow("Sí") << false << int(R::Si) << true << QList<int>{0, 0, 0, 0};
        // "No" leaves without storing: AV. MATTA keeps its stored 1.
        QTest::newRow("No") << false << int(R::No) << true << QList<int>{1, 0, 0, 0};
        // "Cancelar" keeps the window open and the store unchanged.
        QTest::newRow("Cancelar") << false << int(R::Cancelar) << false << QList<int>{1, 0, 0, 0};
        // -1 queues no answer; with nothing unsaved no question may be shown.
        QTest::newRow("ya guardadas") << true << -1 << true << QList<int>{0, 0, 0, 0};
    }
    void volverConMarcasSinGuardar() {
        QFETCH(bool, guardarAntes);
        QFETCH(int, respuesta);
        QFETCH(bool, sale);
        sembrar();
        QSignalSpy vuelta(ventana.get(), &frmPlanInv::volver);
        abrirEn(QStringLiteral("Santiago"));
        en<QPushButton>("obProgrComunal")->click();
        // AV. MATTA, stored in the programme, is the second row by B/C: untick it.
        clicCasilla(programa(), 1);
        if (guardarAntes)
            en<QPushButton>("cmdGuardar")->click();
        // The answer is queued before the click because the question is asked during it.
        if (respuesta >= 0)
            falsa->mensajes.responder(platform::Mensajes::Respuesta(respuesta));
        // The count before the click shows whether exactly one question was added.
        const qsizetype antes = falsa->mensajes.mostrados.size();
        en<QPushButton>("obTerminar")->click();

        const bool pregunta = respuesta >= 0;
        QCOMPARE(falsa->mensajes.mostrados.size(), antes + (pregunta ? 1 : 0));
        if (pregunta) {
            QCOMPARE(falsa->mensajes.mostrados.last().tipo,
                     platform::MensajeMostrado::Tipo::PreguntaConCancelar);
            QCOMPARE(falsa->mensajes.ultimoTexto(),
                     QStringLiteral("¿Guardar la programación antes de salir?"));
        }
        QCOMPARE(vuelta.count(), sale ? 1 : 0);
        QCOMPARE(ventana->isVisible(), !sale);
        // The "Volver" button does not stay pressed, whether the window leaves or stays.
        QVERIFY(!en<QPushButton>("obTerminar")->isChecked());
        QTEST(fixtura::incluidos(ids), "incluidos");
        if (!sale) {
            QVERIFY(en<QPushButton>("obProgrComunal")->isChecked());
            // After "Cancelar" the untick is still on screen and the programme panel is still
            // chosen.
            QCOMPARE(marcas(programa()), (QList<bool>{false, false, false}));
            return;
        }
        // Leaving empties the programme list and the cost and disables saving.
        QCOMPARE(programa()->model()->rowCount(), 0);
        QCOMPARE(texto("lblCostoProgr"), QStringLiteral("0"));
        QVERIFY(!habilitado("cmdGuardar"));

        // The next opening shows what is stored.
        ventana->abrir();
        QVERIFY(en<QPushButton>("obFichaProyecto")->isChecked());
        en<QPushButton>("obProgrComunal")->click();
        QCOMPARE(marcas(programa()).at(1), fixtura::incluidos(ids).at(0) == 1);
        QVERIFY(!habilitado("cmdGuardar"));
    }

    // "Eliminar" (button or Delete key) names the project and, on "Sí", removes its three rows
    // and refills both lists; ticks not yet stored stay on screen. "No" changes nothing.
    void eliminar_data() {
        QTest::addColumn<bool>("tecla");
        QTest::addColumn<bool>("si");
        QTest::newRow("botón, Sí") << false << true;
        QTest::newRow("Supr, Sí") << true << true;
        QTest::newRow("botón, No") << false << false;
    }
    void eliminar() {
        QFETCH(bool, tecla);
        QFETCH(bool, si);
        sembrar();
        abrirEn(QStringLiteral("Santiago"));
        // LIRA ticked in the programme, not stored.
        en<QPushButton>("obProgrComunal")->click();
        // Ticks LIRA, row 2, without storing it.
        clicCasilla(programa(), 2);
        QCOMPARE(marcas(programa()), (QList<bool>{false, true, true}));
        // Back on the sheet panel the mark is still on AV. MATTA, the project to remove.
        en<QPushButton>("obFichaProyecto")->click();
        QCOMPARE(texto("lblVisorSelecc").left(9), QStringLiteral("AV. MATTA"));

        // The yes or no answer is queued before the question is asked.
        falsa->mensajes.responder(si);
        if (tecla) {
            proyectos()->setFocus();
            // The Delete key acts only while the project list has focus.
            QTest::keyClick(proyectos(), Qt::Key_Delete);
        } else {
            en<QPushButton>("cmdEliminar")->click();
        }
        // The question must name the project's number, street and both ends.
        const QString pregunta = falsa->mensajes.ultimoTexto();
        for (const QString& parte :
             {QStringLiteral("N° %1").arg(ids[0]), QStringLiteral("AV. MATTA"),
              QStringLiteral("SAN DIEGO"), QStringLiteral("SANTA ROSA")})
            QVERIFY2(pregunta.contains(parte), qPrintable(pregunta));

        // filasDe counts the project's rows in each of its three tables: "Sí" removes all three,
        // "No" keeps all three.
        QCOMPARE(fixtura::filasDe(ids[0]), si ? (QList<int>{0, 0, 0}) : (QList<int>{1, 1, 1}));
        QCOMPARE(fixtura::filasDe(ids[1]), (QList<int>{1, 1, 1}));
        const QStringList quedan = si ? QStringList{"LIRA", "ARTURO PRAT"}
                                      : QStringList{"AV. MATTA", "LIRA", "ARTURO PRAT"};
        QCOMPARE(columna(proyectos(), plan::ModeloFicha::Calle), quedan);
        // The programme is refilled with as many rows as the project list.
        QCOMPARE(columna(programa(), 0).size(), quedan.size());
        // The mark stays on the row where the removed project was.
        QCOMPARE(texto("lblVisorSelecc").section(QLatin1Char(' '), 0, 0),
                 quedan.first().section(QLatin1Char(' '), 0, 0));
        // LIRA's unsaved tick survives the refill, yet the store still holds 0 for it.
        const int lira = int(columna(programa(), 0).indexOf(QStringLiteral("LIRA")));
        QVERIFY(marcas(programa()).at(lira));
        QCOMPARE(fixtura::incluidos({ids[1]}), QList<int>{0});
    }

    // A project removed meanwhile (by someone else) is told apart and leaves the lists.
    void eliminarYaNoExiste() {
        sembrar();
        abrirEn(QStringLiteral("Santiago"));
        pruebas::Sql q;
        // Removes AV. MATTA's rows directly, behind the window's back, while it is still listed
        // and marked.
        for (const char* tabla : {"ResultProcesam", "InformacionProcesada", "InformacionTerreno"})
            QVERIFY(q.exec(QStringLiteral("DELETE FROM %1 WHERE idProyecto = %2")
                               .arg(QLatin1String(tabla))
                               .arg(ids[0])));
        // The button acts on the marked AV. MATTA; instead of a question the window shows an error
        // and drops the row from its lists.
        en<QPushButton>("cmdEliminar")->click();
        QCOMPARE(falsa->mensajes.mostrados.last().tipo, platform::MensajeMostrado::Tipo::Error);
        QCOMPARE(falsa->mensajes.ultimoTexto(),
                 QStringLiteral("El proyecto N° %1 ya no existe.").arg(ids[0]));
        QCOMPARE(columna(proyectos(), plan::ModeloFicha::Calle),
                 (QStringList{"LIRA", "ARTURO PRAT"}));
    }

    // A new commune refills both lists even while the window is hidden; the cost keeps its
    // value until the next recomputation.
    void cambioDeComunaOculta() {
        sembrar();
        abrirEn(QStringLiteral("Santiago"));
        en<QPushButton>("obProgrComunal")->click();
        // The lists must refill even though the window is hidden.
        ventana->hide();
        ventana->fijarComuna(QStringLiteral("Tortel"));
        QCOMPARE(texto("lblComuna"), QStringLiteral("Tortel"));
        QCOMPARE(columna(proyectos(), plan::ModeloFicha::Calle), QStringList{"CALETA"});
        QCOMPARE(columna(programa(), 0), QStringList{"CALETA"});
        // The label still shows Santiago's 1.234 although only CALETA is listed.
        QCOMPARE(texto("lblCostoProgr"), QStringLiteral("1.234"));
        QCOMPARE(texto("lblVisorSelecc"), QString());
        // Changing the commune clears the mark, so the sheet export is disabled.
        QVERIFY(!habilitado("obExportarExcel"));
    }

    // Both export buttons write a workbook where the user chooses, say where it went (here the
    // user opens it) and come back up; the sheet is the marked project's, the programme the
    // stored one.
    void exportaciones() {
        // Templates from the shipped data folder, workbooks into a folder of our own.
        const pruebas::CasaPruebas casa;
        sembrar();
        // The scope as the main window's cascade writes it.
        pruebas::Sql q;
        // Reads the region and province names for codes 13000 and 131, and the window is given the
        // names rather than the codes.
        QVERIFY(q.exec(QStringLiteral(
                    "SELECT g.NombreRegion, v.NombreProvincia FROM Regiones g, Provincias v"
                    " WHERE g.Codigo = '13000' AND v.idProvincia = '131'")) &&
                q.next());
        ventana->fijarRegion(q.value(0).toString());
        ventana->fijarProvincia(q.value(1).toString());
        ventana->fijarAno(QStringLiteral("2026"));
        abrirEn(QStringLiteral("Santiago"));
        // Marks LIRA, whose sheet is exported.
        clicFila(proyectos(), 1);
        const QStringList elegidos{casa.ruta(QStringLiteral("ficha ventana.xlsx")),
                                   casa.ruta(QStringLiteral("programa ventana.xlsx"))};
        // The fake save dialog answers with the queued path.
        falsa->escritorio.elegidos << elegidos.at(0);
        en<QPushButton>("obExportarExcel")->click();
        QCOMPARE(falsa->mensajes.mostrados.size(), 1);
        QCOMPARE(falsa->mensajes.ultimoTexto(),
                 QStringLiteral("Libro guardado en ") + QDir::toNativeSeparators(elegidos.at(0)));
        QCOMPARE(falsa->escritorio.abiertos, QStringList{elegidos.at(0)});
        // The proposed name carries the project's number and street.
        QVERIFY2(falsa->escritorio.propuestos.at(0).endsWith(
                     QStringLiteral("Ficha proyecto %1 LIRA.xlsx").arg(ids.at(1))),
                 qPrintable(falsa->escritorio.propuestos.at(0)));
        QVERIFY(!en<QPushButton>("obExportarExcel")->isChecked());

        en<QPushButton>("obProgrComunal")->click();
        // Clicks the first programme row and saves, so that the exported programme is the stored
        // one.
        clicFila(programa(), 0);
        en<QPushButton>("cmdGuardar")->click();
        falsa->escritorio.elegidos << elegidos.at(1);
        en<QPushButton>("obExportarProgr")->click();
        QCOMPARE(falsa->mensajes.mostrados.size(), 2);
        // Both workbooks were opened, in the order they were written.
        QCOMPARE(falsa->escritorio.abiertos, elegidos);
        // Proposed in the folder of the workbook before.
        QCOMPARE(falsa->escritorio.propuestos.at(1),
                 casa.ruta(QStringLiteral("Programa comunal Santiago 2026.xlsx")));
        QVERIFY(!en<QPushButton>("obExportarProgr")->isChecked());

        // The command writes the same workbooks, part for part.
        const QList<plan::PedidoExportacion> pedidos = {
            {QStringLiteral("ficha"),
             {},
             {},
             QString::number(ids.at(1)),
             casa.ruta(QStringLiteral("ficha.xlsx")),
             {}},
            {QStringLiteral("programa"),
             QStringLiteral("13101"),
             QStringLiteral("2026"),
             {},
             casa.ruta(QStringLiteral("programa.xlsx")),
             {}},
        };
        // For each request, the command writes its workbook with the fake clock; it must return 0
        // and write nothing to the error stream.
        for (int i = 0; i < 2; ++i) {
            QString salida, errores;
            QTextStream out(&salida), err(&errores);
            QCOMPARE(
                plan::exportarDesdeOrden(pedidos[i], falsa->reloj, out, err, Module1::conexion()),
                0);
            QVERIFY2(errores.isEmpty(), qPrintable(errores));
            // The window's workbook and the command's must have the same parts, each with the same
            // text.
            const pruebas::LectorXlsx ventanaLibro(falsa->escritorio.abiertos.at(i));
            const pruebas::LectorXlsx ordenLibro(pedidos[i].salida);
            QVERIFY(ventanaLibro.valido());
            QCOMPARE(ordenLibro.partes(), ventanaLibro.partes());
            for (const QString& parte : ventanaLibro.partes())
                QVERIFY2(ordenLibro.texto(parte.toStdString()) ==
                             ventanaLibro.texto(parte.toStdString()),
                         qPrintable(parte));
        }
    }

    // A failure gives a message and leaves the window usable, with nothing half stored.
    void fallos() {
        sembrar();
        abrirEn(QStringLiteral("Santiago"));
        en<QPushButton>("obProgrComunal")->click();
        // Ticks ARTURO PRAT, row 0, leaving AV. MATTA as stored.
        clicCasilla(programa(), 0);
        // On the ticked project: only changed ticks are written.
        pruebas::Sql q;
        // Makes an UPDATE of ResultProcesam fail with "bloqueada" only for ARTURO PRAT's row;
        // since only changed ticks are written, no other row is touched.
        QVERIFY(pruebas::crearFalla(QStringLiteral("UPDATE"), QStringLiteral("ResultProcesam"),
                                    QStringLiteral("bloqueada"),
                                    QStringLiteral("NEW.idProyecto = %1").arg(ids.at(2))));
        en<QPushButton>("cmdGuardar")->click();
        // Exactly one message, under the application's title and carrying the database's error
        // text.
        QCOMPARE(falsa->mensajes.mostrados.size(), 1);
        QCOMPARE(falsa->mensajes.mostrados.at(0).titulo, platform::kTituloAplicacion);
        QVERIFY(falsa->mensajes.ultimoTexto().contains(QStringLiteral("bloqueada")));
        // The store is as before, saving stays enabled and the tick stays on screen for another
        // try.
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{1, 0, 0, 0}));
        QVERIFY(habilitado("cmdGuardar"));
        QCOMPARE(marcas(programa()), (QList<bool>{true, true, false}));

        // With the failure removed the same save stores ARTURO PRAT.
        QVERIFY(pruebas::quitarFalla());
        en<QPushButton>("cmdGuardar")->click();
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{1, 0, 1, 0}));

        // A list that cannot be read is emptied rather than left showing what it showed: the
        // programme alone when its panel is chosen; both, told once, when the commune changes
        // and they are read together.
        QVERIFY(q.exec(QStringLiteral("DROP VIEW ProgrInvComunal")));
        en<QPushButton>("obProgrComunal")->click();
        // One message more; the project list keeps its rows because only the programme was read.
        QCOMPARE(falsa->mensajes.mostrados.size(), 2);
        QVERIFY(falsa->mensajes.ultimoTexto().startsWith(
            QStringLiteral("No se pudo leer el programa de la comuna «Santiago»")));
        QCOMPARE(programa()->model()->rowCount(), 0);
        QCOMPARE(columna(proyectos(), plan::ModeloFicha::Calle),
                 (QStringList{"AV. MATTA", "LIRA", "ARTURO PRAT"}));
        // Renaming a column the project query reads makes reading the projects fail as well.
        QVERIFY2(q.exec(QStringLiteral("ALTER TABLE InformacionTerreno RENAME COLUMN TipoPav"
                                       " TO TipoPavimento")),
                 qPrintable(q.lastError().text()));
        ventana->fijarComuna(QStringLiteral("Tortel"));
        // Both lists are read on the commune change, yet only one message is added, and both are
        // left empty.
        QCOMPARE(falsa->mensajes.mostrados.size(), 3);
        QVERIFY2(falsa->mensajes.ultimoTexto().startsWith(
                     QStringLiteral("No se pudieron leer los proyectos de la comuna «Tortel»")),
                 qPrintable(falsa->mensajes.ultimoTexto()));
        QCOMPARE(programa()->model()->rowCount(), 0);
        QCOMPARE(proyectos()->model()->rowCount(), 0);
    }
};

TELPA_PRUEBA(TestVentanaPlan)
#include "TestVentanaPlan.moc"
