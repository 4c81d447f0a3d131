/*
 * Drives the main window, the unit-cost editor and the investment plan through FixturaVentanas,
 * checking the region, province and commune cascade. A higher-level choice refills the lists below
 * it from the database; the selected commune code, the plan labels and the editor's lists are
 * expected to follow the main window, while the editor also has a cascade of its own that leaves
 * the main window unchanged. init builds a new fixture for each test and cleanup destroys it, so
 * every slot starts from the start-up selection. Other slots check Spanish ordering of names,
 * scopes with no communes, and going to the other windows and back.
 */
#include "FixturaVentanas.h"
#include "RegistroPruebas.h"

#include "app/Module1.h"
#include "scope/Territorio.h"

#include "db/Consulta.h"
#include <QAction>

#include <memory>

namespace {

QStringList entradas(const QComboBox* c) {
    // Item texts in display order, used to compare whole lists.
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

void elegir(QComboBox* c, const QString& texto) {
    elegirConTeclado(c, texto);
}

} // namespace

class TestCascada : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;

    template <typename T> static T* en(QWidget* w, const char* nombre) {
        return control<T>(w, nombre);
    }
    QComboBox* lista(const char* nombre) { return f->lista(nombre); }
    // The editor has lists with the same object names, looked up in the editor window instead.
    QComboBox* listaEditor(const char* nombre) { return en<QComboBox>(f->costos(), nombre); }
    QString etiquetaPlan(const char* nombre) { return en<QLabel>(f->plan(), nombre)->text(); }

    // The main window's three choices, the plan labels and the editor's lists agree.
    void verificarCoherencia() {
        // The stored code must match the database lookup of the commune name on display.
        QCOMPARE(f->principal()->codigoComunaSeleccionada(),
                 scope::codigoComuna(lista("cbxComuna")->currentText(), Module1::conexion()));
        QCOMPARE(etiquetaPlan("lblRegion"), lista("cbxRegiones")->currentText());
        QCOMPARE(etiquetaPlan("lblProvincia"), lista("cbxProvincia")->currentText());
        QCOMPARE(etiquetaPlan("lblComuna"), lista("cbxComuna")->currentText());
        for (const char* n : {"cbxRegiones", "cbxProvincia", "cbxComuna"}) {
            // The editor lists hold the same entries and the same selection as the main window's.
            QCOMPARE(entradas(listaEditor(n)), entradas(lista(n)));
            QCOMPARE(listaEditor(n)->currentText(), lista(n)->currentText());
        }
    }

private slots:
    void init() {
        f = std::make_unique<FixturaVentanas>();
        // Waits until the window is shown so visibility checks and key input work.
        QVERIFY(QTest::qWaitForWindowExposed(f->principal()));
    }
    void cleanup() { f.reset(); }

    void estadoAlIniciar() {
        QCOMPARE(entradas(lista("cbxRegiones")).first(), QStringLiteral("Arica y Parinacota"));
        QCOMPARE(entradas(lista("cbxRegiones")).at(6), QStringLiteral("Metropolitana de Santiago"));
        // Sixteen regions; the first and the seventh (index 6) pin down the start-up order.
        QCOMPARE(entradas(lista("cbxRegiones")).size(), 16);
        QCOMPARE(entradas(lista("cbxProvincia")),
                 QStringList({QStringLiteral("Arica"), QStringLiteral("Parinacota")}));
        QCOMPARE(entradas(lista("cbxComuna")),
                 QStringList({QStringLiteral("Arica"), QStringLiteral("Camarones")}));
        // The code of the commune selected at start-up.
        QCOMPARE(f->principal()->codigoComunaSeleccionada(), QStringLiteral("15101"));
        verificarCoherencia();
        // The editor's own start-up selection of its first region leaves it at Regional.
        QVERIFY(en<QPushButton>(f->costos(), "obRegion")->isChecked());

        QCOMPARE(
            entradas(lista("cbxAno")),
            QStringList({QStringLiteral("2026"), QStringLiteral("2027"), QStringLiteral("2028")}));
        QCOMPARE(lista("cbxAno")->currentText(), QStringLiteral("2026"));
        QCOMPARE(etiquetaPlan("lblAnoPostu"), QStringLiteral("2026"));
        // Changing the year updates the plan label at once.
        elegir(lista("cbxAno"), QStringLiteral("2028"));
        QCOMPARE(etiquetaPlan("lblAnoPostu"), QStringLiteral("2028"));

        QVERIFY(en<QPushButton>(f->principal(), "bopInfTerreno")->isChecked());
        QCOMPARE(f->principal()->windowTitle(), QStringLiteral("TELPA - SIMPLIFICADO (TelpaVidu)"));
        // A caption bar; the window can be maximised.
        const Qt::WindowFlags marco = f->principal()->windowFlags();
        // Title, minimise and maximise hints are all required on the main window.
        QVERIFY(marco.testFlag(Qt::WindowTitleHint));
        QVERIFY(marco.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(marco.testFlag(Qt::WindowMaximizeButtonHint));
    }

    void elegirRegionProvinciaYComuna() {
        // A new region refills the provinces, and the first commune of the first province is
        // selected: Cachapoal gives Codegua.
        elegir(lista("cbxRegiones"), QStringLiteral("Libertador General Bernardo O'Higgins"));
        QCOMPARE(entradas(lista("cbxProvincia")),
                 QStringList({QStringLiteral("Cachapoal"), QStringLiteral("Cardenal Caro"),
                              QStringLiteral("Colchagua")}));
        QCOMPARE(lista("cbxComuna")->currentText(), QStringLiteral("Codegua"));
        QCOMPARE(f->principal()->codigoComunaSeleccionada(), QStringLiteral("06102"));
        verificarCoherencia();
        // After a region change in the main window, the editor is at the province level rather
        // than the regional level it had at start-up.
        QVERIFY(en<QPushButton>(f->costos(), "obProvincia")->isChecked());

        elegir(lista("cbxRegiones"), QStringLiteral("Aysén del General Carlos Ibáñez del Campo"));
        elegir(lista("cbxProvincia"), QStringLiteral("Capitán Prat"));
        QCOMPARE(entradas(lista("cbxComuna")),
                 QStringList({QStringLiteral("Cochrane"), QStringLiteral("O'Higgins"),
                              QStringLiteral("Tortel")}));
        const QStringList provinciasAntes = entradas(lista("cbxProvincia"));
        // Choosing a commune leaves the province list as it was.
        elegir(lista("cbxComuna"), QStringLiteral("O'Higgins"));
        QCOMPARE(f->principal()->codigoComunaSeleccionada(), QStringLiteral("11302"));
        QCOMPARE(entradas(lista("cbxProvincia")), provinciasAntes);
        verificarCoherencia();
    }

    void comunasEnOrdenEspanol() {
        elegir(lista("cbxRegiones"), QStringLiteral("Metropolitana de Santiago"));
        const QStringList comunas = entradas(lista("cbxComuna"));
        QCOMPARE(lista("cbxProvincia")->currentText(), QStringLiteral("Santiago"));
        const auto posicion = [&](const char* n) { return comunas.indexOf(QString::fromUtf8(n)); };
        // Ñ comes after every N and before O and P, so Ñuñoa falls between Lo Prado and Pedro
        // Aguirre Cerda.
        QVERIFY(posicion("Ñuñoa") > posicion("Lo Prado"));
        QVERIFY(posicion("Ñuñoa") < posicion("Pedro Aguirre Cerda"));
        QVERIFY(posicion("Estación Central") < posicion("Huechuraba"));
        QVERIFY(posicion("Maipú") < posicion("Ñuñoa"));
    }

    void ordenEspanol_data() {
        QTest::addColumn<QStringList>("entrada");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("eñe tras ene") << QStringList{"Ñuñoa", "Osorno", "Nogales", "Nancagua"}
                                      << QStringList{"Nancagua", "Nogales", "Ñuñoa", "Osorno"};
        // Accents are ignored: Río Bueno compares as "rio", which follows "rin" of Rinconada, and
        // Álamo precedes Algarrobo as "ala" before "alg".
        QTest::newRow("acentos ignorados")
            << QStringList{"Río Bueno", "Rauco", "Álamo", "Algarrobo", "Rinconada"}
            << QStringList{"Álamo", "Algarrobo", "Rauco", "Rinconada", "Río Bueno"};
    }
    void ordenEspanol() {
        QFETCH(QStringList, entrada);
        QFETCH(QStringList, esperado);
        // Sorts the list in place.
        scope::ordenarEspanol(entrada);
        QCOMPARE(entrada, esperado);
    }

    void cascadaReducidaDelEditor() {
        elegir(lista("cbxRegiones"), QStringLiteral("Aysén del General Carlos Ibáñez del Campo"));
        const QString codigo = f->principal()->codigoComunaSeleccionada();
        const QStringList comunasPrincipal = entradas(lista("cbxComuna"));
        QWidget* editor = f->costos();

        // The province is chosen in the editor; the main window keeps Coyhaique, the first
        // province of the region selected there.
        elegir(listaEditor("cbxProvincia"), QStringLiteral("Capitán Prat"));
        QVERIFY(en<QPushButton>(editor, "obProvincia")->isChecked());
        QCOMPARE(entradas(listaEditor("cbxComuna")),
                 QStringList({QStringLiteral("Cochrane"), QStringLiteral("O'Higgins"),
                              QStringLiteral("Tortel")}));
        QCOMPARE(listaEditor("cbxComuna")->currentText(), QStringLiteral("Cochrane"));
        // The commune level is chosen before the commune, and it stays checked after the choice.
        en<QPushButton>(editor, "obComuna")->click();
        elegir(listaEditor("cbxComuna"), QStringLiteral("Tortel"));
        QVERIFY(en<QPushButton>(editor, "obComuna")->isChecked());
        // The editor's choice leaves the main window's commune list and code unchanged.
        QCOMPARE(entradas(lista("cbxComuna")), comunasPrincipal);
        QCOMPARE(f->principal()->codigoComunaSeleccionada(), codigo);
        QCOMPARE(lista("cbxProvincia")->currentText(), QStringLiteral("Coyhaique"));
    }

    // A scope the database gives no communes for leaves no commune chosen, not the previous one.
    void ambitoSinComunas_data() {
        QTest::addColumn<QString>("borrar");
        QTest::addColumn<QString>("provincia");
        QTest::addColumn<QString>("provinciaPlan");
        QTest::newRow("región sin provincias")
            << QStringLiteral("DELETE FROM Provincias WHERE substr(idProvincia, 1, 2) = '11'")
            << QString() << QString();
        QTest::newRow("provincia sin comunas")
            << QStringLiteral("DELETE FROM Comunas WHERE substr(idOficial, 1, 3) = '113'")
            << QStringLiteral("Capitán Prat") << QStringLiteral("Capitán Prat");
    }
    void ambitoSinComunas() {
        QFETCH(QString, borrar);
        QFETCH(QString, provincia);
        QFETCH(QString, provinciaPlan);
        QString error;
        // The rows are deleted through the connection the windows read from, so the next selection
        // sees the change.
        QVERIFY2(db::ejecutar(Module1::conexion(), borrar, {}, &error), qPrintable(error));
        elegir(lista("cbxRegiones"), QStringLiteral("Aysén del General Carlos Ibáñez del Campo"));
        // An empty province stops at region level.
        if (!provincia.isEmpty())
            elegir(lista("cbxProvincia"), provincia);
        QCOMPARE(lista("cbxComuna")->count(), 0);
        QCOMPARE(listaEditor("cbxComuna")->count(), 0);
        // With no communes, the code is kScomunaNinguna, not the previous commune's code.
        QCOMPARE(f->principal()->codigoComunaSeleccionada(), scope::kComunaNinguna);
        // The plan's province label is empty when the region has no provinces, and otherwise shows
        // the chosen province.
        QCOMPARE(etiquetaPlan("lblProvincia"), provinciaPlan);
        QCOMPARE(etiquetaPlan("lblComuna"), QString());
    }

    // Away in the editor or the plan, the survey and the selectors are disabled but the scope
    // and year lists are not; back, the form is reset and the scope and locality are kept.
    void irYVolver_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<bool>("aCostos");
        QTest::addColumn<QString>("volver");
        // Each row gives the button that leaves, whether it leads to the editor, and the button
        // that returns.
        QTest::newRow("costos unitarios") << "Option3" << true << "cmdTerminar";
        QTest::newRow("plan de inversiones") << "obProgInv" << false << "obTerminar";
    }
    void irYVolver() {
        QFETCH(QString, selector);
        QFETCH(bool, aCostos);
        QFETCH(QString, volver);
        elegir(lista("cbxRegiones"), QStringLiteral("Aysén del General Carlos Ibáñez del Campo"));
        elegir(lista("cbxComuna"), QStringLiteral("Lago Verde"));
        elegir(lista("cbxAno"), QStringLiteral("2027"));
        en<QLineEdit>(f->principal(), "txtLocalidad")->setText(QStringLiteral("VILLA AMENGUAL"));
        en<QLineEdit>(f->principal(), "txtNombreVia")->setText(QStringLiteral("AV. CARRERA"));

        en<QPushButton>(f->principal(), qPrintable(selector))->click();
        // Both operands are cast to QWidget* because the conditional operator needs a common type.
        QWidget* otra =
            aCostos ? static_cast<QWidget*>(f->costos()) : static_cast<QWidget*>(f->plan());
        QVERIFY(otra->isVisible());
        QVERIFY(!f->principal()->isVisible());
        for (const char* n : {"pbxVia", "pbxHormigon", "pbxAsfalto", "pbxRugosidad", "pbxTransito",
                              "txtLocalidad", "pbxSelectores"})
            QVERIFY2(!en<QWidget>(f->principal(), n)->isEnabled(), n);
        for (const char* n : {"cbxRegiones", "cbxProvincia", "cbxComuna", "cbxAno"})
            QVERIFY2(lista(n)->isEnabled(), n);
        // Leaving resets the year list to its first entry, even though 2027 was chosen.
        QCOMPARE(lista("cbxAno")->currentText(), QStringLiteral("2026"));

        en<QPushButton>(otra, qPrintable(volver))->click();
        QVERIFY(f->principal()->isVisible());
        QVERIFY(!otra->isVisible());
        QVERIFY(en<QPushButton>(f->principal(), "bopInfTerreno")->isChecked());
        for (const char* n : {"pbxVia", "pbxHormigon", "pbxAsfalto", "pbxRugosidad", "pbxTransito",
                              "txtLocalidad", "pbxSelectores"})
            QVERIFY2(en<QWidget>(f->principal(), n)->isEnabled(), n);
        // The action buttons stay disabled after returning.
        for (const char* n : {"cmdProces", "cmdGuardar", "cmdCancelar"})
            QVERIFY2(!en<QPushButton>(f->principal(), n)->isEnabled(), n);
        // The street name is cleared, while the locality and the commune are kept.
        QVERIFY(en<QLineEdit>(f->principal(), "txtNombreVia")->text().isEmpty());
        QCOMPARE(en<QLineEdit>(f->principal(), "txtLocalidad")->text(),
                 QStringLiteral("VILLA AMENGUAL"));
        QCOMPARE(lista("cbxComuna")->currentText(), QStringLiteral("Lago Verde"));
        QCOMPARE(f->principal()->codigoComunaSeleccionada(), QStringLiteral("11102"));
        verificarCoherencia();
    }

    void navegacion() {
        QWidget* editor = f->costos();
        en<QPushButton>(f->principal(), "Option3")->click();
        QVERIFY(!f->principal()->isVisible());
        QVERIFY(editor->isVisible());
        QVERIFY(en<QPushButton>(editor, "obRegion")->isChecked());
        // Locked against the user, not disabled (TestCostosUnitarios drives the lock).
        QVERIFY(listaEditor("cbxRegiones")->isEnabled());
        en<QPushButton>(editor, "cmdTerminar")->click();
        QVERIFY(f->principal()->isVisible());
        QVERIFY(!editor->isVisible());
        QVERIFY(en<QPushButton>(f->principal(), "bopInfTerreno")->isChecked());

        en<QPushButton>(f->principal(), "obProgInv")->click();
        QVERIFY(!f->principal()->isVisible());
        QVERIFY(f->plan()->isVisible());
        QVERIFY(en<QPushButton>(f->plan(), "obTerminar")->isVisible());
        en<QPushButton>(f->plan(), "obTerminar")->click();
        QVERIFY(f->principal()->isVisible());
        QVERIFY(!f->plan()->isVisible());
        QVERIFY(lista("cbxRegiones")->isEnabled());

        en<QPushButton>(f->principal(), "Ayuda")->click();
        // The window is made active and awaited so that the F1 key press reaches it.
        QApplication::setActiveWindow(f->principal());
        QVERIFY(QTest::qWaitForWindowActive(f->principal()));
        lista("cbxComuna")->setFocus();
        QTest::keyClick(lista("cbxComuna"), Qt::Key_F1);
        // The help button and the F1 key each show help once, so the fake desktop counts 2.
        QCOMPARE(f->falsa.escritorio.ayudasMostradas, 2);
    }
};

TELPA_PRUEBA(TestCascada)
#include "TestCascada.moc"
