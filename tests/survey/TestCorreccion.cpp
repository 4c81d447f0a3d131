/*
 * Tests correcting, replacing and deleting stored survey projects, and the checks made before a
 * section is evaluated or stored. Each test function and data row gets a new FixturaVentanas from
 * init, which cleanup discards. The helpers store a section by evaluating and then saving it, read
 * stored rows back through pruebas::Sql, and select a project in the plan window. The tests drive
 * the main and plan windows by widget object name. Dialogs go through f->falsa.mensajes, so any
 * answer or button must be queued before the click that shows the dialog. "Nothing changed" is
 * checked by comparing filas() before and after.
 */
#include "FixturaVentanas.h"
#include "LectorXlsx.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "app/Module1.h"
#include "evaluation/Evaluacion.h"
#include "plan/ExportarFicha.h"
#include "plan/PlanModelos.h"
#include "scope/Territorio.h"
#include "survey/Correccion.h"
#include "survey/Guardado.h"

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QSqlRecord>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace {

// Workbook template handed to plan::exportarFicha. The path is built at compile time from the
// TELPA_DIR_FUENTES macro.
const QString kFicha = QStringLiteral(TELPA_DIR_FUENTES "/templates/FichaProyecto.xlsx");

// Every stored value of a project's three rows, to tell whether anything changed.
QStringList filas(qint64 id) {
    // The three tables are read in a fixed order. Each one adds its values column by column, then
    // a "N filas" marker, so a missing or extra row changes the list even when the values match.
    QStringList r;
    pruebas::Sql q;
    for (const char* tabla : {"InformacionTerreno", "InformacionProcesada", "ResultProcesam"}) {
        q.prepare(
            QStringLiteral("SELECT * FROM %1 WHERE idProyecto = ?").arg(QLatin1String(tabla)));
        q.addBindValue(id);
        // The exec result is not checked. If a query fails, next() returns false and that table
        // simply counts 0 rows.
        q.exec();
        int n = 0;
        while (q.next()) {
            ++n;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i).toString();
        }
        r << QStringLiteral("%1 filas").arg(n);
    }
    return r;
}

// Binds the single parameter and returns the first column of the first row. If the query fails or
// returns no row, it returns an invalid QVariant, which callers turn into an empty string or 0.
QVariant valor(const QString& sql, qint64 id) {
    pruebas::Sql q;
    q.prepare(sql);
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

// An asphalt section with every field away from its default.
RegistroEncuesta asfalto() {
    // The commune code 13101 matters: after "Corregir", the correction test expects it to select
    // "Santiago". The apostrophes and double quotes carry quote characters through every store and
    // read.
    RegistroEncuesta r;
    r.idOficial = QStringLiteral("13101");
    r.localidad = QStringLiteral("VILLA O'HIGGINS");
    r.calleCalz = QStringLiteral("AV. O'HIGGINS");
    r.identifCalz = QStringLiteral("NORTE");
    r.inicioTramo = QStringLiteral("LAS ACACIAS");
    r.finTramo = QStringLiteral("LOS AROMOS \"B\"");
    r.largTramo = 120.5;
    r.anchoTramo = 7;
    r.noPistas = 3;
    r.hormigon = false;
    r.estadoPav = QStringLiteral("MALO");
    r.grieFisu = 4;
    r.reempLosas = 1;
    r.noLosas = 2;
    r.anchoLosas = 3.5;
    r.largoLosas = 4;
    r.estadoSellos = QStringLiteral("BUENO");
    r.baches = 5;
    r.grietas = 10;
    r.desprendim = 20;
    r.ahuellam = QStringLiteral("10,1 a 25 mm");
    r.coefAhuellamiento = 2.5f;
    r.rugosidad = QStringLiteral("2 Algo Rugoso");
    r.claseRugosidad = 2;
    r.vlFp = 1200;
    r.buFp = 3;
    r.c2eFp = 4;
    r.cMas2eFp = 10;
    r.vlPp = 1500;
    r.buPp = 6;
    r.c2ePp = 7;
    r.cMas2ePp = 8;
    r.locColect = false;
    return r;
}

} // namespace

// Correcting and deleting stored projects, from the plan window to the stored rows, and the
// checks before a section is evaluated or stored.
class TestCorreccion : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;

    // Evaluates the record and stores it with the fixture's fake clock. It returns the new project
    // number. Any failure calls qFatal, which ends the whole test run rather than failing one row.
    qint64 guardar(const RegistroEncuesta& r) {
        const evaluation::Evaluacion ev = evaluation::evaluar(r, r.idOficial, Module1::conexion());
        if (!ev.ok())
            qFatal("%s", qUtf8Printable(ev.error));
        const survey::Guardado g =
            survey::guardarProyecto(r, *ev.resultado, f->falsa.reloj, Module1::conexion());
        if (!g.ok())
            qFatal("%s", qUtf8Printable(g.error));
        return g.idProyecto;
    }
    // Evaluates the record and passes the result to reemplazarProyecto for the given number. The
    // whole Guardado is returned so callers can check its error text.
    survey::Guardado reemplazar(qint64 id, const RegistroEncuesta& r) {
        const evaluation::Evaluacion ev = evaluation::evaluar(r, r.idOficial, Module1::conexion());
        return survey::reemplazarProyecto(id, r, *ev.resultado, f->falsa.reloj,
                                          Module1::conexion());
    }
    // Opens the plan window on the main window's commune and marks the project's row.
    void marcarEnPlan(qint64 id) {
        // Reads the commune code stored for the project and resolves it to region, province and
        // commune. The three lists are then chosen so that the plan window opens on that scope.
        const std::optional<scope::Ambito> a = scope::ambitoDeComuna(
            valor(QStringLiteral("SELECT idOficial FROM InformacionTerreno WHERE idProyecto = ?"),
                  id)
                .toString(),
            Module1::conexion());
        // QVERIFY inside this helper only returns from the helper. The test is marked failed, but
        // the calling test function keeps running.
        QVERIFY(a);
        f->elegir(f->lista("cbxRegiones"), a->region);
        f->elegir(f->lista("cbxProvincia"), a->provincia);
        f->elegir(f->lista("cbxComuna"), a->comuna);
        f->boton("obProgInv")->click();
        auto* lista = f->plan()->findChild<QTreeView*>(QStringLiteral("lvwVisorProyecto"));
        bool marcado = false;
        for (int i = 0; i < lista->model()->rowCount(); ++i)
            if (lista->model()->index(i, plan::ModeloFicha::Numero).data().toLongLong() == id) {
                lista->setCurrentIndex(lista->model()->index(i, 0));
                marcado = true;
            }
        QVERIFY(marcado);
    }
    // Finds a push button of the plan window by object name.
    QPushButton* enPlan(const char* nombre) { return control<QPushButton>(f->plan(), nombre); }

private slots:
    void init() {
        // A new fixture for every test function and data row keeps rows stored by one case out of
        // the next.
        f = std::make_unique<FixturaVentanas>();
        QVERIFY(f->activa());
    }
    void cleanup() { f.reset(); }

    // Stored and read back, a survey is the one the form held, whatever the pavement.
    void leerLoGuardado_data() {
        QTest::addColumn<bool>("hormigon");
        QTest::newRow("asfalto") << false;
        QTest::newRow("hormigón") << true;
    }
    // Stores the record with guardar, reads it back with leerProyecto and compares the whole
    // record with operator==.
    void leerLoGuardado() {
        QFETCH(bool, hormigon);
        RegistroEncuesta r = asfalto();
        if (hormigon) {
            r.hormigon = true;
            // Concrete stores "--" for rutting; reading it back gives the list's default.
            r.ahuellam = RegistroEncuesta().ahuellam;
            r.coefAhuellamiento = RegistroEncuesta().coefAhuellamiento;
        }
        const survey::ProyectoLeido p = survey::leerProyecto(guardar(r), Module1::conexion());
        QVERIFY2(p.ok(), qPrintable(p.error));
        // The inspection's year and day come back too, as the form stored them.
        QVERIFY(p.registro.anoPostulacion >= 2000 && p.registro.fechaInspeccion.isValid());
        // The year and inspection date are not set by asfalto(). They come from the form and the
        // clock, so they are copied from what was read before the full comparison.
        r.anoPostulacion = p.registro.anoPostulacion;
        r.fechaInspeccion = p.registro.fechaInspeccion;
        QVERIFY(p.registro == r);
    }

    // An apostrophe typed in the form reaches the database, the plan list and the workbook.
    void apostrofoHastaElLibro() {
        // Lowercase text is typed through the fixture, so the field's own handling runs. The
        // stored value is compared in uppercase.
        QLineEdit* via = f->linea("txtNombreVia");
        f->entrar(via);
        f->teclear(QStringLiteral("av. o'higgins"));
        for (const auto& [campo, texto] :
             {std::pair{"txtTrInicio", "san martin"}, std::pair{"txtTrFin", "d'agostini"}}) {
            f->entrar(f->linea(campo));
            f->teclear(QString::fromUtf8(texto));
        }
        // Concrete is the default pavement, so the slab count and sizes must be filled too before
        // "Evaluar" accepts the section.
        for (const auto& [campo, texto] :
             {std::pair{"txtLong", "120"}, std::pair{"txtAncho", "7"}, std::pair{"txtVLfp", "50"},
              std::pair{"txtNoLosas", "2"}, std::pair{"txtAnchoLosas", "35"},
              std::pair{"txtLargoLosas", "4"}}) {
            f->entrar(f->linea(campo));
            f->teclear(QString::fromLatin1(texto));
        }
        // Moves focus onto "Evaluar" before clicking it, so the last field is left first.
        f->entrar(f->boton("cmdProces"));
        f->boton("cmdProces")->click();
        // If saving stays disabled, the failure shows the last message text the fake dialogs
        // received.
        QVERIFY2(f->boton("cmdGuardar")->isEnabled(), qPrintable(f->falsa.mensajes.ultimoTexto()));
        f->boton("cmdGuardar")->click();

        // The hard-coded number 1 takes this to be the first project stored in the fixture's
        // database.
        QCOMPARE(valor(QStringLiteral("SELECT CalleCalz FROM InformacionTerreno"
                                      " WHERE idProyecto = ?"),
                       1)
                     .toString(),
                 QStringLiteral("AV. O'HIGGINS"));
        marcarEnPlan(1);
        // "ÚNICA" is the default carriageway, since no carriageway was chosen in this test.
        QVERIFY(control<QLabel>(f->plan(), "lblVisorSelecc")
                    ->text()
                    .startsWith(QStringLiteral("AV. O'HIGGINS  (Calzada: ÚNICA)")));
        // Exports into a "libros" folder under the fixture's directory, using the fake clock's
        // current time and the template. The returned path must include the street name.
        const plan::ResultadoExportacion x =
            plan::exportarFicha(1, f->base.dir.filePath(QStringLiteral("libros")),
                                f->falsa.reloj.ahora(), Module1::conexion(), kFicha);
        QVERIFY2(x.ok(), qPrintable(x.error));
        QVERIFY(x.ruta.contains(QStringLiteral("AV. O'HIGGINS")));
        pruebas::LectorXlsx libro(x.ruta);
        // Cell C11 of the first sheet holds the street, apostrophe included.
        QCOMPARE(libro.valor("xl/worksheets/sheet1.xml", "C11"), QStringLiteral("AV. O'HIGGINS"));
    }

    // "Nueva inspección del tramo" in a project's menu: the form takes the section's last survey
    // and keeps the year chosen. Saved for another year, it is a second inspection beside the
    // first; for the same year the user is asked, since a section has one inspection a year:
    // "Reemplazar" puts it in place of that year's (its number kept), "Cancelar" stores nothing.
    void nuevaInspeccionDesdeLaLista_data() {
        // The columns are: the year chosen before saving, the dialog button to press (empty when
        // no question is expected), the expected inspection count for the section, and the
        // expected ending of lblAviso (empty when nothing is stored). The first save uses the
        // form's year, 2026, so only the "2026" rows collide.
        QTest::addColumn<QString>("ano");
        QTest::addColumn<QString>("boton");
        QTest::addColumn<int>("inspecciones");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("otro año") << "2027" << QString() << 2 << "guardado";
        QTest::newRow("el mismo año, reemplazada") << "2026"
                                                   << "Reemplazar" << 1 << "reemplazado";
        QTest::newRow("el mismo año, cancelada") << "2026"
                                                 << "Cancelar" << 1 << QString();
    }
    void nuevaInspeccionDesdeLaLista() {
        QFETCH(QString, ano);
        QFETCH(QString, boton);
        QFETCH(int, inspecciones);
        QFETCH(QString, aviso);
        const qint64 id = guardar(asfalto());
        const QStringList antes = filas(id);
        const qint64 tramo =
            valor(QStringLiteral("SELECT idTramo FROM InformacionTerreno WHERE idProyecto = ?"), id)
                .toLongLong();
        marcarEnPlan(id);
        auto* lista = f->plan()->findChild<QTreeView*>(QStringLiteral("lvwVisorProyecto"));
        bool elegida = false;
        // A zero timer only fires once an event loop runs, which happens while the popup requested
        // below is open. It triggers the action by its text and closes the menu. With no active
        // popup, nothing is triggered and elegida stays false.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* a : menu ? menu->actions() : QList<QAction*>())
                if (a->text() == QStringLiteral("Nueva inspección del tramo")) {
                    elegida = true;
                    a->trigger();
                }
            if (menu)
                menu->close();
        });
        // Emitting the signal directly, at the centre of the marked row, asks for the menu without
        // a real right click.
        emit lista->customContextMenuRequested(lista->visualRect(lista->currentIndex()).center());
        QVERIFY(elegida);
        QVERIFY(!f->plan()->isVisible());
        QVERIFY(f->principal()->isVisible());
        QCOMPARE(f->lista("cbxAno")->currentText(), QStringLiteral("2026"));
        QCOMPARE(f->linea("txtNombreVia")->text(), asfalto().calleCalz);
        QVERIFY(f->etiqueta("lblAviso")->text().startsWith(QStringLiteral("Nueva inspección")));
        f->elegir(f->lista("cbxAno"), ano);
        f->entrar(f->linea("txtLong"));
        f->teclear(QStringLiteral("480"));

        f->boton("cmdProces")->click();
        QVERIFY(f->boton("cmdGuardar")->isEnabled());
        // The button is queued before the click because the question is shown during the save.
        if (!boton.isEmpty())
            f->falsa.mensajes.elegirBoton(boton);
        // Counting the dialogs shown before the click tells whether the same-year question was
        // asked. Only the rows with a button expect it.
        const qsizetype mostrados = f->falsa.mensajes.mostrados.size();
        f->boton("cmdGuardar")->click();
        QCOMPARE(f->falsa.mensajes.mostrados.size() > mostrados, !boton.isEmpty());
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno WHERE idTramo = ?"),
                       tramo)
                     .toInt(),
                 inspecciones);
        // After "Cancelar", the section still has only the 2026 inspection. Otherwise the newest
        // year equals the one chosen, for example 2027 for the "otro año" row.
        QCOMPARE(valor(QStringLiteral("SELECT MAX(AnoPostulacion) FROM InformacionTerreno"
                                      " WHERE idTramo = ?"),
                       tramo)
                     .toString(),
                 boton == QStringLiteral("Cancelar") ? QStringLiteral("2026") : ano);
        if (aviso.isEmpty()) { // nothing stored, the form keeps the section
            QCOMPARE(filas(id), antes);
            QCOMPARE(f->linea("txtNombreVia")->text(), asfalto().calleCalz);
        } else {
            QCOMPARE(f->etiqueta("lblAviso")->text().endsWith(aviso), true);
            // Only a save for another year leaves the first project's rows untouched. A
            // replacement rewrites them under the same number.
            QCOMPARE(filas(id) == antes, aviso == QStringLiteral("guardado"));
            // Ordering by idProyecto DESC reads the newest project of the section. For a
            // replacement, that is the same project, now 480 long.
            QCOMPARE(valor(QStringLiteral("SELECT LargTramo FROM InformacionTerreno"
                                          " WHERE idTramo = ? ORDER BY idProyecto DESC"),
                           tramo)
                         .toDouble(),
                     480.0);
        }
    }

    // "Corregir" brings every field back; a new evaluation and save replace the three rows
    // under the same number, with the programme tick, and both plan lists show the change.
    void corregirConservaNumeroYMarca() {
        // A second project is stored so the test can show that the correction leaves other
        // projects alone.
        const qint64 otro = guardar(asfalto());
        const qint64 id = guardar(asfalto());
        pruebas::Sql q;
        // Sets the programme tick on every row, both projects included. The correction must keep
        // it.
        QVERIFY(q.exec(QStringLiteral("UPDATE ResultProcesam SET InclProgram = 1")));
        const QStringList otroAntes = filas(otro);

        marcarEnPlan(id);
        enPlan("cmdCorregir")->click();
        QVERIFY(!f->plan()->isVisible());
        QVERIFY(f->principal()->isVisible());
        QVERIFY(f->control<QFrame>("pbxCorreccion")->isVisible());
        QCOMPARE(f->etiqueta("lblCorreccion")->text(),
                 QStringLiteral("Corrigiendo el proyecto N° %1").arg(id));
        QCOMPARE(f->lista("cbxComuna")->currentText(), QStringLiteral("Santiago"));
        // The form holds exactly the stored survey, with every non-default field of asfalto().
        QVERIFY(f->principal()->leerRegistro() == asfalto());
        QVERIFY(f->boton("obAsf")->isChecked());

        // selectAll before typing makes "lira" replace the old name instead of adding to it.
        f->linea("txtNombreVia")->setFocus();
        f->linea("txtNombreVia")->selectAll();
        f->teclear(QStringLiteral("lira"));
        f->entrar(f->linea("txtLong"));
        f->teclear(QStringLiteral("500"));
        // The budget is read before evaluating, to show that the results row is recomputed from
        // the new length.
        const QVariant presupuestoAntes = valor(
            QStringLiteral("SELECT Presupuesto FROM ResultProcesam WHERE idProyecto = ?"), id);
        f->boton("cmdProces")->click();
        f->boton("cmdGuardar")->click();

        QCOMPARE(f->etiqueta("lblAviso")->text(),
                 QStringLiteral("Proyecto N° %1 corregido").arg(id));
        QVERIFY(!f->control<QFrame>("pbxCorreccion")->isVisible());
        // Filtering on the count markers checks exactly one row per table under the same number
        // after the replacement.
        QCOMPARE(filas(id).filter(QStringLiteral(" filas")),
                 (QStringList{"1 filas", "1 filas", "1 filas"}));
        QCOMPARE(valor(QStringLiteral("SELECT CalleCalz FROM InformacionTerreno"
                                      " WHERE idProyecto = ?"),
                       id)
                     .toString(),
                 QStringLiteral("LIRA"));
        QCOMPARE(valor(QStringLiteral("SELECT LargTramo FROM InformacionTerreno"
                                      " WHERE idProyecto = ?"),
                       id)
                     .toDouble(),
                 500.0);
        QVERIFY(valor(QStringLiteral("SELECT Presupuesto FROM ResultProcesam WHERE idProyecto = ?"),
                      id) != presupuestoAntes);
        QCOMPARE(
            valor(QStringLiteral("SELECT InclProgram FROM ResultProcesam WHERE idProyecto = ?"), id)
                .toInt(),
            1);
        QCOMPARE(filas(otro), otroAntes);
        // Both plan lists already show it, before the plan window is opened again.
        for (const auto& [lista, columna] :
             {std::pair{"lvwVisorProyecto", int(plan::ModeloFicha::Calle)},
              std::pair{"lvwVisorSeleccion", int(plan::ModeloPrograma::Calle)}}) {
            auto* v = f->plan()->findChild<QTreeView*>(QLatin1String(lista));
            QStringList calles;
            for (int i = 0; i < v->model()->rowCount(); ++i)
                calles << v->model()->index(i, columna).data().toString();
            QVERIFY2(calles.contains(QStringLiteral("LIRA")), lista);
        }
    }

    // "Cancelar" leaves the correction: the form is reset and the project stays as stored.
    void cancelarCorreccion() {
        // Cancels after editing the length but before evaluating.
        const qint64 id = guardar(asfalto());
        const QStringList antes = filas(id);
        marcarEnPlan(id);
        enPlan("cmdCorregir")->click();
        f->entrar(f->linea("txtLong"));
        f->teclear(QStringLiteral("500"));
        f->control<QPushButton>("cmdCancelarCorreccion")->click();
        QVERIFY(!f->control<QFrame>("pbxCorreccion")->isVisible());
        // An empty street name shows the form was reset, not just hidden from correction.
        QVERIFY(f->linea("txtNombreVia")->text().isEmpty());
        // Whether "Guardar" is disabled or refuses, the stored rows must match those read before.
        f->boton("cmdGuardar")->click();
        QCOMPARE(filas(id), antes);
    }

    // A failing delete or replace, at any of its statements, leaves every row as it was and
    // says why; a project removed meanwhile is told apart.
    void falloDejaLasFilas_data() {
        QTest::addColumn<bool>("eliminar");
        QTest::addColumn<QString>("evento"); // the failing statement; none: project gone
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("mensaje");
        // For each operation there are three failing-statement rows and one missing-project row. A
        // delete fails on DELETE in every table. A replace fails on INSERT into the two result
        // tables and on UPDATE of InformacionTerreno. For example, "reemplazar:
        // InformacionTerreno" breaks the UPDATE.
        for (bool eliminar : {true, false}) {
            const char* op = eliminar ? "eliminar" : "reemplazar";
            const QString inicio = eliminar ? QStringLiteral("No se eliminó el proyecto N° ")
                                            : QStringLiteral("No se corrigió el proyecto N° ");
            for (const char* tabla : {"ResultProcesam", "InformacionProcesada"})
                QTest::addRow("%s: %s", op, tabla)
                    << eliminar << (eliminar ? QStringLiteral("DELETE") : QStringLiteral("INSERT"))
                    << QString::fromLatin1(tabla) << inicio;
            QTest::addRow("%s: InformacionTerreno", op)
                << eliminar << (eliminar ? QStringLiteral("DELETE") : QStringLiteral("UPDATE"))
                << QStringLiteral("InformacionTerreno") << inicio;
            QTest::addRow("%s: ya no existe", op)
                << eliminar << QString() << QString() << QString();
        }
    }
    void falloDejaLasFilas() {
        QFETCH(bool, eliminar);
        QFETCH(QString, evento);
        QFETCH(QString, tabla);
        QFETCH(QString, mensaje);
        const qint64 id = guardar(asfalto());
        qint64 objetivo = id;
        // With no statement to break, the operation targets id + 1, a number past the project just
        // stored.
        if (evento.isEmpty())
            objetivo = id + 1;
        else
            QVERIFY(pruebas::crearFalla(evento, tabla, QStringLiteral("disco lleno")));
        const QStringList antes = filas(id);
        RegistroEncuesta cambio = asfalto();
        cambio.largTramo = 500;
        const QString error = eliminar ? survey::eliminarProyecto(objetivo, Module1::conexion())
                                       : reemplazar(objetivo, cambio).error;
        // The failure is removed before reading the rows, so the reads themselves are not
        // affected.
        pruebas::quitarFalla();
        QCOMPARE(filas(id), antes);
        if (evento.isEmpty()) {
            QCOMPARE(error, QStringLiteral("El proyecto N° %1 ya no existe.").arg(objetivo));
        } else {
            // The message starts with the operation's prefix and the project number, and includes
            // the underlying error text.
            QVERIFY2(error.startsWith(mensaje + QString::number(id)), qPrintable(error));
            QVERIFY2(error.contains(QStringLiteral("disco lleno")), qPrintable(error));
        }
    }

    // Without street or section ends the section is not stored; the message names the field.
    void identificacionObligatoria_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("vía") << "txtNombreVia"
                             << "Nombre de la Vía";
        QTest::newRow("inicio") << "txtTrInicio"
                                << "Inicio del Tramo";
        QTest::newRow("fin") << "txtTrFin"
                             << "Fin del Tramo";
    }
    void identificacionObligatoria() {
        QFETCH(QString, campo);
        QFETCH(QString, titulo);
        // All three identification fields get a value, then the one under test gets only spaces. A
        // blank value after trimming must count as missing.
        for (const char* c : {"txtNombreVia", "txtTrInicio", "txtTrFin"})
            f->linea(c)->setText(QStringLiteral("X"));
        f->linea(qPrintable(campo))->setText(QStringLiteral("  "));
        // Decimal commas, as the form formats numbers.
        f->linea("txtLong")->setText(QStringLiteral("100,0"));
        f->linea("txtAncho")->setText(QStringLiteral("7,0"));
        f->boton("obAsf")->click();
        f->linea("txtVLfp")->setText(QStringLiteral("10"));
        f->boton("cmdProces")->setEnabled(true);
        f->boton("cmdProces")->click();
        QVERIFY(f->boton("cmdGuardar")->isEnabled());
        f->boton("cmdGuardar")->click();
        QCOMPARE(f->falsa.mensajes.ultimoTexto(),
                 QStringLiteral("No se puede guardar: falta «%1».").arg(titulo));
        QCOMPARE(
            valor(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno WHERE ? > 0"), 1).toInt(),
            0);
        // The button stays enabled after the refusal, so the user can fill in the field and save
        // again.
        QVERIFY(f->boton("cmdGuardar")->isEnabled());
    }

    // An asphalt total over 100 % is not evaluated ("Evaluar" waits and says why); no traffic at
    // all asks first.
    void evaluarSoloLoPlausible_data() {
        // Baches is always 50. 50 + 33 + 25 = 108 goes over the limit, while 50 + 25 + 25 = 100 is
        // accepted. The traffic rows have all counts at 0 and a total of 50. respuesta 1 answers
        // "Sí", 0 answers "No", and -1 means no question.
        QTest::addColumn<QString>("grietas");
        QTest::addColumn<QString>("desprend");
        QTest::addColumn<QString>("vl");
        QTest::addColumn<int>("respuesta"); // -1: no question
        QTest::addColumn<bool>("evaluado");
        QTest::newRow("108 %") << "33"
                               << "25"
                               << "10" << -1 << false;
        QTest::newRow("100 %") << "25"
                               << "25"
                               << "10" << -1 << true;
        QTest::newRow("sin tránsito, Sí") << "0"
                                          << "0"
                                          << "0" << 1 << true;
        QTest::newRow("sin tránsito, No") << "0"
                                          << "0"
                                          << "0" << 0 << false;
    }
    void evaluarSoloLoPlausible() {
        QFETCH(QString, grietas);
        QFETCH(QString, desprend);
        QFETCH(QString, vl);
        QFETCH(int, respuesta);
        QFETCH(bool, evaluado);
        f->linea("txtLong")->setText(QStringLiteral("100,0"));
        f->linea("txtAncho")->setText(QStringLiteral("7,0"));
        f->linea("txtVLfp")->setText(vl);
        f->boton("obAsf")->click();
        f->elegir(f->lista("cbxBaches"), QStringLiteral("50"));
        f->elegir(f->lista("cbxGrietas"), grietas);
        f->elegir(f->lista("cbxDespr"), desprend);
        if (respuesta >= 0)
            f->falsa.mensajes.responder(respuesta == 1);
        // An over-100 total never reaches the click. The row ends after checking the disabled
        // button and its tooltip.
        if (!evaluado && respuesta < 0) {
            QVERIFY(!f->boton("cmdProces")->isEnabled());
            QCOMPARE(f->boton("cmdProces")->toolTip(),
                     QStringLiteral("Para evaluar falta: un «% Total» de fallas de 100% o menos"));
            return;
        }
        const qsizetype antes = f->falsa.mensajes.mostrados.size();
        f->boton("cmdProces")->click();
        QCOMPARE(f->boton("cmdGuardar")->isEnabled(), evaluado);
        const auto& m = f->falsa.mensajes.mostrados;
        // Every row that clicks "Evaluar" expects at least one new dialog.
        QVERIFY(m.size() > antes);
        if (respuesta >= 0) {
            QCOMPARE(m.at(antes).tipo, platform::MensajeMostrado::Tipo::Pregunta);
            // QChar(13), a carriage return, separates the two lines of the question.
            QCOMPARE(m.at(antes).texto, QStringLiteral("Todos los conteos de tránsito son 0.") +
                                            QChar(13) + QStringLiteral("¿Evaluar de todos modos?"));
        }
    }
};

TELPA_PRUEBA(TestCorreccion)
#include "TestCorreccion.moc"
