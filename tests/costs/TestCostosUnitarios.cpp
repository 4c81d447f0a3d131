/*
 * Drives the unit-cost editor window through its widgets as a user would and checks the outcome
 * against rows read straight from CostosUnitarios and against the messages recorded by the
 * fixture's fake message box (f->falsa.mensajes). Each test gets a new FixturaVentanas in init,
 * picks kRegion on the main window and opens the editor with Option3; cleanup destroys the
 * fixture. The helpers type into the seven cost fields in kCampos order and then move the focus
 * away, because the editor's checks and reformatting (two decimals, zero notice) only show after a
 * field is left. The tests expect the national set to be the only stored row at the start.
 */
#include "FixturaDatos.h"
#include "FixturaVentanas.h"
#include "RegistroPruebas.h"

#include "app/Module1.h"
#include "costs/CostosUnitarios.h"

#include "db/Consulta.h"

#include <memory>

namespace {

// Object names of the seven cost fields; index i here matches column i of the SELECT in filas and
// position i in kNacionales, so every list of seven costs in this file uses this one order.
const char* const kCampos[] = {"txtSellJuGri", "txtReeParLos", "txtRepavHcv", "txtSellSup",
                               "txtRecap",     "txtBacheProf", "txtRepavAsf"};
// Region picked in init; the province and commune names in the expected texts (Coyhaique) come
// from it, and regionBloqueada checks that the editor keeps it.
const QString kRegion = QStringLiteral("Aysén del General Carlos Ibáñez del Campo");
// The shipped national set, in the editor's field order, as the fields show it.
const QStringList kNacionales{"0,20", "2,40", "3,20", "0,25", "0,90", "1,20", "2,20"};

// Stored rows of a key, each as its seven costs in the editor's field order.
QList<QList<double>> filas(const QString& clave) {
    // The key is bound as a parameter, and the seven columns are listed in the editor's field
    // order rather than taken with SELECT *, so each inner list lines up with kCampos.
    db::Consulta q(
        Module1::conexion(),
        QStringLiteral("SELECT SellJuGr, ReemParLos, RehabHCV, SellAsf, Recapado,"
                       " Bacheo, RehabAsf FROM CostosUnitarios WHERE idCodigoLocal = ?"));
    // Stays empty both when the query fails and when the key has no rows, so the isEmpty checks
    // cannot tell those two cases apart.
    QList<QList<double>> r;
    if (q.ejecutar({clave}))
        while (q.siguiente()) {
            QList<double> f;
            // Each stored cost is read as a double, so comparisons are against numbers such as
            // 2201.55, not against the text the fields show.
            for (int i = 0; i < 7; ++i)
                f << q.valor(i).toDouble();
            r << f;
        }
    return r;
}

} // namespace

// Holds the fixture for the current test and the editor window taken from it; editor is fetched
// again in every init because cleanup destroys the fixture.
class TestCostosUnitarios : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;
    frmCostosUnitarios* editor = nullptr;

    // Typed lookups of the editor's child widgets by object name, used for fields, buttons and the
    // three location lists.
    QLineEdit* campo(const char* nombre) { return control<QLineEdit>(editor, nombre); }
    QPushButton* boton(const char* nombre) { return control<QPushButton>(editor, nombre); }
    QComboBox* listaEditor(const char* nombre) { return control<QComboBox>(editor, nombre); }

    // Types into a cost field as a user does (entering it selects its text), then leaves it.
    void escribir(const char* nombre, const QString& texto) {
        // Entering with a tab reason and then selecting all means the typed text replaces what the
        // field held, as when a user tabs into it.
        QLineEdit* c = campo(nombre);
        c->setFocus(Qt::TabFocusReason);
        c->selectAll();
        QTest::keyClicks(c, texto);
        // Moving the focus to cmdTerminar is what makes the field's leave handling run; checks
        // such as "2,4" reading back as "2,40" depend on it.
        boton("cmdTerminar")->setFocus(Qt::TabFocusReason);
    }

    // Needs at least seven texts, one per field in kCampos order; at() with a shorter list fails
    // an assertion.
    void escribirTodos(const QStringList& textos) {
        for (int i = 0; i < 7; ++i)
            escribir(kCampos[i], textos.at(i));
    }

    // Reads the fields in kCampos order, so the result can be compared directly with kNacionales.
    QStringList textos() {
        QStringList t;
        for (const char* n : kCampos)
            t << campo(n)->text();
        return t;
    }
    QString texto(const char* etiqueta) { return control<QLabel>(editor, etiqueta)->text(); }

    // Opens the editor from the main window's Option3 button and makes it the active window.
    void abrirEditor() {
        f->boton("Option3")->click();
        QVERIFY(editor->isVisible());
        // The window is activated and waited for so that the focus changes made by escribir reach
        // the fields and set off their focus handling.
        QApplication::setActiveWindow(editor);
        QVERIFY(QTest::qWaitForWindowActive(editor));
    }

private slots:
    // The region is chosen on the main window before the editor opens, so the editor starts on
    // kRegion.
    void init() {
        f = std::make_unique<FixturaVentanas>();
        editor = f->costos();
        f->elegir(f->lista("cbxRegiones"), kRegion);
        abrirEditor();
    }
    // Destroying the fixture after each test means the next init starts from a new one.
    void cleanup() { f.reset(); }

    // Saved for the pressed level's scope, confirmed by a line; the fields keep what was saved,
    // now the set in force, and "Guardar" waits for a change.
    void guardaLaClaveDelNivel_data() {
        QTest::addColumn<QString>("opcion");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("enVigor");
        // Keys by level: 11000 for the region, 11100 for the province, 11101 for the commune; the
        // trailing zeros mark the level, as muestraLosCostosEnVigor also assumes.
        QTest::newRow("regional") << "obRegion"
                                  << "11000"
                                  << "Costos regionales de " + kRegion + " guardados"
                                  << "En vigor: costos regionales de " + kRegion;
        QTest::newRow("provincial") << "obProvincia"
                                    << "11100"
                                    << "Costos provinciales de Coyhaique guardados"
                                    << "En vigor: costos provinciales de Coyhaique";
        QTest::newRow("comunal") << "obComuna"
                                 << "11101"
                                 << "Costos comunales de Coyhaique guardados"
                                 << "En vigor: costos comunales de Coyhaique";
    }
    // Saves a new set under the pressed level's key and checks the row, the notice line, the line
    // for the set in force, the reformatted fields and the save button.
    void guardaLaClaveDelNivel() {
        QFETCH(QString, opcion);
        QFETCH(QString, clave);
        boton(qPrintable(opcion))->click();
        // Input is typed with a comma decimal and a dot as thousands separator: "2.201,55" is
        // stored as 2201.55 and "2,4" comes back as "2,40".
        const QStringList escritos{"0,25", "2,4", "3,2", "0,35", "0,9", "1,2", "2.201,55"};
        escribirTodos(escritos);
        QVERIFY(boton("cmdGuardar")->isEnabled());
        // No message yet: typing costs and saving under a key that has no row raises no question.
        QVERIFY(f->falsa.mensajes.mostrados.isEmpty());
        boton("cmdGuardar")->click();

        // Exactly one row is stored for the key, with the seven values in field order.
        QCOMPARE(filas(clave), (QList<QList<double>>{{0.25, 2.4, 3.2, 0.35, 0.9, 1.2, 2201.55}}));
        QVERIFY(f->falsa.mensajes.mostrados.isEmpty());
        QTEST(texto("lblAviso"), "aviso");
        QTEST(texto("lblEnVigor"), "enVigor");
        QCOMPARE(textos(),
                 (QStringList{"0,25", "2,40", "3,20", "0,35", "0,90", "1,20", "2.201,55"}));
        // After the save the button stays disabled until another field changes.
        QVERIFY(!boton("cmdGuardar")->isEnabled());
    }

    // The national set is stored from the editor too; it exists already, so it is replaced
    // after the question.
    void guardaLosNacionales() {
        // Pressing the national option first shows the national set as the one in force.
        boton("obNacional")->click();
        QCOMPARE(texto("lblEnVigor"), QStringLiteral("En vigor: costos nacionales"));
        // Only the surface seal changes (0,25 to 0,3); the other six national costs are stored as
        // shown.
        escribir("txtSellSup", QStringLiteral("0,3"));
        boton("cmdGuardar")->click();
        // One question is shown because a national row already exists; the row checked below is
        // the replaced one, so the answer given let the save go ahead.
        QCOMPARE(f->falsa.mensajes.mostrados.size(), 1);
        // The question lists the stored values before the replacement, starting with the joint
        // seal at 0,2.
        QVERIFY(f->falsa.mensajes.ultimoTexto().startsWith(
            QStringLiteral("Existe registro Nacional: \rSello juntas y grietas (UF/ml)= 0,2\r")));
        // The national key is 00000, and the replacement still leaves a single row.
        QCOMPARE(filas(QStringLiteral("00000")),
                 (QList<QList<double>>{{0.2, 2.4, 3.2, 0.3, 0.9, 1.2, 2.2}}));
        QCOMPARE(texto("lblAviso"), QStringLiteral("Costos nacionales guardados"));
    }

    // The fields show the set in force for the pressed level's scope and the line says whose
    // it is; the shipped national seal cost 0,25 shows as stored.
    void muestraLosCostosEnVigor_data() {
        // Each stored key gets every cost set to 3.0, 2.0 or 1.0 by level, so sellSup shows which
        // level's set is in force; the national set shows its own 0,25.
        QTest::addColumn<QStringList>("guardadas"); // keys with a set: 1 to 3 UF by level
        QTest::addColumn<QString>("opcion");
        QTest::addColumn<QString>("enVigor");
        QTest::addColumn<QString>("sellSup");
        // With no set of its own, the region falls back to the national set.
        QTest::newRow("regional, sin propios")
            << QStringList{} << "obRegion"
            << kRegion + " no tiene costos regionales; rigen los nacionales"
            << "0,25";
        QTest::newRow("comunal, provinciales")
            << QStringList{"11100"} << "obComuna"
            << "Coyhaique no tiene costos comunales; rigen los provinciales de Coyhaique"
            << "2,00";
        // A commune with neither a commune nor a province set skips to the regional one: only
        // 11000 is stored, so 3,00 shows.
        QTest::newRow("comunal, regionales")
            << QStringList{"11000"} << "obComuna"
            << "Coyhaique no tiene costos comunales; rigen los regionales de " + kRegion << "3,00";
        QTest::newRow("comunal, propios") << QStringList{"11101", "11100", "11000"} << "obComuna"
                                          << "En vigor: costos comunales de Coyhaique"
                                          << "1,00";
        QTest::newRow("provincial, propios") << QStringList{"11101", "11100"} << "obProvincia"
                                             << "En vigor: costos provinciales de Coyhaique"
                                             << "2,00";
        // A stored regional set does not change what the national option shows.
        QTest::newRow("nacional") << QStringList{"11000"} << "obNacional"
                                  << "En vigor: costos nacionales"
                                  << "0,25";
    }
    // The fallback order traced by the rows is commune, then province, then region, then national.
    void muestraLosCostosEnVigor() {
        QFETCH(QStringList, guardadas);
        QFETCH(QString, opcion);
        for (const QString& c : guardadas)
            fixtura::costos(c, c.endsWith(QLatin1String("000"))  ? 3.0
                               : c.endsWith(QLatin1String("00")) ? 2.0
                                                                 : 1.0);
        boton(qPrintable(opcion))->click();
        QTEST(texto("lblEnVigor"), "enVigor");
        QTEST(campo("txtSellSup")->text(), "sellSup");
        // Showing a fallback set does not count as a change, so saving stays disabled.
        QVERIFY(!boton("cmdGuardar")->isEnabled());
    }

    // Changing one cost of the set in force is typing one: the other six stay as shown and are
    // stored with it; after the save the fields keep them for the next change.
    void cambiarUnCosto() {
        // Before any level is pressed, the fields show the national set.
        QCOMPARE(textos(), kNacionales);
        // The commune has no set, so the national costs stay in the fields as the starting point.
        boton("obComuna")->click();
        escribir("txtRecap", QStringLiteral("1,15"));
        QVERIFY(boton("cmdGuardar")->isEnabled());
        boton("cmdGuardar")->click();
        // The first save stores the six national costs unchanged together with the new recap of
        // 1.15.
        QCOMPARE(filas(QStringLiteral("11101")),
                 (QList<QList<double>>{{0.2, 2.4, 3.2, 0.25, 1.15, 1.2, 2.2}}));
        QStringList esperados = kNacionales;
        esperados[4] = QStringLiteral("1,15");
        QCOMPARE(textos(), esperados);

        // A second change on the same key leaves one row, now with Bacheo at 1.3 and the earlier
        // 1.15 kept.
        escribir("txtBacheProf", QStringLiteral("1,3"));
        boton("cmdGuardar")->click();
        QCOMPARE(filas(QStringLiteral("11101")),
                 (QList<QList<double>>{{0.2, 2.4, 3.2, 0.25, 1.15, 1.3, 2.2}}));
    }

    // Choosing another commune in the editor's list leaves the regional option pressed, so the
    // save goes to 11000 and nothing is stored under 11102.
    void elegirComunaNoCambiaElNivel() {
        f->elegir(listaEditor("cbxComuna"), QStringLiteral("Lago Verde"));
        QVERIFY(boton("obRegion")->isChecked());
        escribirTodos({"1", "1", "1", "1", "1", "1", "1"});
        boton("cmdGuardar")->click();
        QCOMPARE(filas(QStringLiteral("11000")).size(), 1);
        QVERIFY(filas(QStringLiteral("11102")).isEmpty());
    }

    // Stores a commune row, then saves again with No and then Yes to the replacement question.
    void confirmacionDeReemplazo() {
        boton("obComuna")->click();
        escribirTodos({"0,2", "2,4", "3,2", "0,3", "0,9", "1,2", "12"});
        boton("cmdGuardar")->click();
        // The first save under 11101 finds no row, so no question is asked.
        QVERIFY(f->falsa.mensajes.mostrados.isEmpty());

        // No: the stored row stays, and so do the typed costs, to be saved after all.
        escribirTodos({"9", "9", "9", "9", "9", "9", "9"});
        // Sets the fake message box to answer No to the next question.
        f->falsa.mensajes.responder(false);
        boton("cmdGuardar")->click();
        QCOMPARE(f->falsa.mensajes.mostrados.size(), 1);
        const platform::MensajeMostrado pregunta = f->falsa.mensajes.mostrados.first();
        QCOMPARE(pregunta.tipo, platform::MensajeMostrado::Tipo::Pregunta);
        // The question is a Pregunta titled "Información"; its text lists the stored values
        // without padded decimals (0,2, 12), unlike the fields.
        QCOMPARE(pregunta.titulo, QStringLiteral("Información"));
        // Lines joined by a carriage return alone.
        QCOMPARE(pregunta.texto, QStringLiteral("Existe registro Comunal: \r"
                                                "Sello juntas y grietas (UF/ml)= 0,2\r"
                                                "Reemplazo de losas (UF/m2)= 2,4\r"
                                                "Repavimentación HCV (UF/m2)= 3,2\r"
                                                "Sello superficial Asf (UF/m2)= 0,3\r"
                                                "Recapado asfáltico (UF/m2)= 0,9\r"
                                                "Bacheo profundo (UF/m2)= 1,2\r"
                                                "Repavimentación Asf (UF/m2)= 12\r"
                                                "¿Desea reemplazar valores?"));
        // After No the stored row is unchanged, while the fields keep the typed nines formatted as
        // 9,00.
        QCOMPARE(filas(QStringLiteral("11101")),
                 (QList<QList<double>>{{0.2, 2.4, 3.2, 0.3, 0.9, 1.2, 12}}));
        QCOMPARE(textos(), QStringList(7, QStringLiteral("9,00")));
        // Saving stays enabled, so the typed costs can still be saved.
        QVERIFY(boton("cmdGuardar")->isEnabled());

        // Yes: the one row of the key is replaced.
        f->falsa.mensajes.responder(true);
        // Yes replaces the key's single row rather than adding a second one.
        boton("cmdGuardar")->click();
        QCOMPARE(filas(QStringLiteral("11101")), (QList<QList<double>>{{9, 9, 9, 9, 9, 9, 9}}));
    }

    // A zero cost gives a plain notice when the field is left, while the focus still moves on.
    void costoCeroSeAvisaSinRetenerElFoco() {
        escribir("txtRecap", QStringLiteral("0"));
        QVERIFY(!campo("txtRecap")->hasFocus());
        QCOMPARE(f->falsa.mensajes.ultimoTexto(),
                 QStringLiteral("Debe ingresar costo de la acción de mantenimiento"));
        QCOMPARE(f->falsa.mensajes.mostrados.last().titulo, QStringLiteral("TelpaVidu"));
        // A plain notice: no icon.
        QCOMPARE(f->falsa.mensajes.mostrados.last().tipo, platform::MensajeMostrado::Tipo::Aviso);
        // Any zero cost keeps saving disabled; the other fields still hold the non-zero national
        // costs.
        QVERIFY(!boton("cmdGuardar")->isEnabled());
        escribirTodos({"1", "1", "1", "1", "1", "1", "1"});
        QVERIFY(boton("cmdGuardar")->isEnabled());
        // One zero among costs that are otherwise valid disables saving again.
        escribir("txtBacheProf", QStringLiteral("0"));
        QVERIFY(!boton("cmdGuardar")->isEnabled());
    }

    // Costs take two decimals; a third is refused and the two typed stay.
    void dosDecimales() {
        // The refused keystroke is the third decimal: "0,357" stays "0,35" and is not rounded to
        // 0,36.
        escribir("txtSellSup", QStringLiteral("0,357"));
        QCOMPARE(campo("txtSellSup")->text(), QStringLiteral("0,35"));
    }

    // Costs typed and not saved are not dropped without a word.
    void volverYRegresar() {
        // Leaving with unsaved costs asks first; No keeps the editor open with the typed values,
        // and Yes closes it.
        boton("obComuna")->click();
        escribirTodos({"1", "2", "3", "4", "5", "6", "7"});
        QVERIFY(boton("cmdGuardar")->isEnabled());
        // Sets the fake message box to answer No to the leave question.
        f->falsa.mensajes.responder(false);
        boton("cmdTerminar")->click();
        QVERIFY(editor->isVisible());
        QCOMPARE(
            f->falsa.mensajes.ultimoTexto(),
            QStringLiteral("Los costos escritos no se han guardado.\r¿Volver sin guardarlos?"));
        // The typed 7 is still shown, reformatted as 7,00.
        QCOMPARE(campo("txtRepavAsf")->text(), QStringLiteral("7,00"));

        f->falsa.mensajes.responder(true);
        boton("cmdTerminar")->click();
        QVERIFY(!editor->isVisible());
        QVERIFY(f->principal()->isVisible());
        // Reopening discards what was typed: the fields show the national set again and the
        // regional option is pressed.
        abrirEditor();
        QCOMPARE(textos(), kNacionales);
        QVERIFY(boton("obRegion")->isChecked());
        QVERIFY(!boton("cmdGuardar")->isEnabled());
        // Nothing typed: back without a question.
        const int mostrados = f->mensajes();
        boton("cmdTerminar")->click();
        QVERIFY(!editor->isVisible());
        QCOMPARE(f->mensajes(), mostrados);
    }

    // The pressed level's list is highlighted, the other two white with dark blue text; no
    // list is ever disabled, the locked region list included.
    void resaltadoDelNivel_data() {
        QTest::addColumn<QString>("opcion");
        QTest::addColumn<int>("resaltada");
        // Index into the three lists checked below; -1 for the national option means no list is
        // highlighted.
        QTest::newRow("regional") << "obRegion" << 0;
        QTest::newRow("provincial") << "obProvincia" << 1;
        QTest::newRow("comunal") << "obComuna" << 2;
        QTest::newRow("nacional") << "obNacional" << -1;
    }
    void resaltadoDelNivel() {
        QFETCH(QString, opcion);
        QFETCH(int, resaltada);
        boton(qPrintable(opcion))->click();
        // The dark blue used for list text and for the window text.
        const QColor azul(0, 0, 128);
        const QColor resalte = editor->palette().color(QPalette::Highlight);
        const char* listas[] = {"cbxRegiones", "cbxProvincia", "cbxComuna"};
        for (int i = 0; i < 3; ++i) {
            const QComboBox* c = listaEditor(listas[i]);
            QVERIFY2(c->isEnabled(), listas[i]);
            const QPalette p = c->palette();
            // Only the pressed level's list takes the palette's highlight as its button colour
            // with white text; the others are white with dark blue text.
            QCOMPARE(p.color(QPalette::Button), i == resaltada ? resalte : QColor(Qt::white));
            QCOMPARE(p.color(QPalette::ButtonText), i == resaltada ? QColor(Qt::white) : azul);
        }
        // The editor's own window text is dark blue whatever level is pressed.
        QCOMPARE(editor->palette().color(QPalette::WindowText), azul);
    }

    // The user cannot change the region here; the main window's cascade still moves it.
    void regionBloqueada() {
        QComboBox* regiones = listaEditor("cbxRegiones");
        const QString antes = regiones->currentText();
        // Down and End keys in the focused list leave the region unchanged.
        regiones->setFocus(Qt::TabFocusReason);
        QTest::keyClick(regiones, Qt::Key_Down);
        QTest::keyClick(regiones, Qt::Key_End);
        QCOMPARE(regiones->currentText(), antes);
        // Tab still moves the focus on, so the locked list does not trap it.
        QTest::keyClick(regiones, Qt::Key_Tab);
        QVERIFY(!regiones->hasFocus());

        // After the editor closes, choosing a region on the main window changes the editor's list
        // too.
        boton("cmdTerminar")->click();
        const QString otra = QStringLiteral("Arica y Parinacota");
        f->elegir(f->lista("cbxRegiones"), otra);
        QCOMPARE(regiones->currentText(), otra);
        abrirEditor();
        // The lock still holds after the editor is reopened.
        QTest::keyClick(regiones, Qt::Key_Down);
        QCOMPARE(regiones->currentText(), otra);
    }

    // Deletes the commune behind the key after its option is pressed, so the save finds no commune
    // for the key.
    void claveInexistenteNoGuardaNada() {
        boton("obComuna")->click();
        QString error;
        QVERIFY2(db::ejecutar(Module1::conexion(),
                              QStringLiteral("DELETE FROM Comunas WHERE idOficial = '11101'"), {},
                              &error),
                 qPrintable(error));
        escribirTodos({"1", "1", "1", "1", "1", "1", "1"});
        boton("cmdGuardar")->click();
        // The save shows a message naming the commune and writes no row: the only row left is the
        // national one.
        QVERIFY(f->falsa.mensajes.ultimoTexto().contains(QStringLiteral("Coyhaique")));
        db::Consulta q(Module1::conexion(), QStringLiteral("SELECT count(*) FROM CostosUnitarios"));
        QVERIFY(q.ejecutar() && q.siguiente());
        QCOMPARE(q.valor(0).toInt(), 1);
        // The typed costs stay in the fields, formatted as 1,00.
        QCOMPARE(campo("txtSellSup")->text(), QStringLiteral("1,00"));
    }
};

TELPA_PRUEBA(TestCostosUnitarios)
#include "TestCostosUnitarios.moc"
