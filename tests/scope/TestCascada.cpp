#include "BaseTemporal.h"
#include "RegistroPruebas.h"

#include "costs/gui/frmCostosUnitarios.h"
#include "plan/gui/frmPlanInv.h"
#include "platform/Dobles.h"
#include "scope/Territorio.h"
#include "survey/gui/frmDatosTerreno.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

QStringList entradas(const QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// Chooses an entry as a user does: the list has the focus and the arrow keys move through it.
void elegir(QComboBox* c, const QString& texto) {
    const int destino = c->findText(texto);
    QVERIFY2(destino >= 0, qPrintable(texto));
    c->setFocus();
    while (c->currentIndex() != destino)
        QTest::keyClick(c, c->currentIndex() < destino ? Qt::Key_Down : Qt::Key_Up);
}

} // namespace

class TestCascada : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;
    std::unique_ptr<platform::PlataformaFalsa> falsa;
    std::unique_ptr<frmDatosTerreno> ventana;

    template <typename T> T* en(QWidget* w, const char* nombre) {
        T* c = w->findChild<T*>(QLatin1String(nombre));
        if (!c)
            qFatal("falta %s", nombre);
        return c;
    }
    QComboBox* lista(const char* nombre) { return en<QComboBox>(ventana.get(), nombre); }
    QComboBox* listaEditor(const char* nombre) {
        return en<QComboBox>(ventana->costosUnitarios(), nombre);
    }
    QString etiquetaPlan(const char* nombre) {
        return en<QLabel>(ventana->planInv(), nombre)->text();
    }

    // The main window's three choices, the plan labels and the editor's lists agree.
    void verificarCoherencia() {
        QCOMPARE(ventana->codigoComunaSeleccionada(),
                 scope::codigoComuna(lista("cbxComuna")->currentText()));
        QCOMPARE(etiquetaPlan("lblRegion"), lista("cbxRegiones")->currentText());
        QCOMPARE(etiquetaPlan("lblProvincia"), lista("cbxProvincia")->currentText());
        QCOMPARE(etiquetaPlan("lblComuna"), lista("cbxComuna")->currentText());
        for (const char* n : {"cbxRegiones", "cbxProvincia", "cbxComuna"}) {
            QCOMPARE(entradas(listaEditor(n)), entradas(lista(n)));
            QCOMPARE(listaEditor(n)->currentText(), lista(n)->currentText());
        }
    }

private slots:
    void init() {
        base = std::make_unique<BaseTemporal>();
        falsa = std::make_unique<platform::PlataformaFalsa>();
        ventana = std::make_unique<frmDatosTerreno>(falsa->plataforma());
        ventana->show();
        QVERIFY(QTest::qWaitForWindowExposed(ventana.get()));
    }
    void cleanup() {
        ventana.reset();
        base.reset();
    }

    void estadoAlIniciar() {
        QCOMPARE(entradas(lista("cbxRegiones")).first(), QStringLiteral("Arica y Parinacota"));
        QCOMPARE(entradas(lista("cbxRegiones")).at(6), QStringLiteral("Metropolitana de Santiago"));
        QCOMPARE(entradas(lista("cbxRegiones")).size(), 16);
        QCOMPARE(entradas(lista("cbxProvincia")),
                 QStringList({QStringLiteral("Arica"), QStringLiteral("Parinacota")}));
        QCOMPARE(entradas(lista("cbxComuna")),
                 QStringList({QStringLiteral("Arica"), QStringLiteral("Camarones")}));
        QCOMPARE(ventana->codigoComunaSeleccionada(), QStringLiteral("15101"));
        verificarCoherencia();
        // The editor's own start-up selection of its first region leaves it at Regional.
        QVERIFY(en<QPushButton>(ventana->costosUnitarios(), "obRegion")->isChecked());

        QCOMPARE(
            entradas(lista("cbxAno")),
            QStringList({QStringLiteral("2026"), QStringLiteral("2027"), QStringLiteral("2028")}));
        QCOMPARE(lista("cbxAno")->currentText(), QStringLiteral("2026"));
        QCOMPARE(etiquetaPlan("lblAnoPostu"), QStringLiteral("2026"));
        elegir(lista("cbxAno"), QStringLiteral("2028"));
        QCOMPARE(etiquetaPlan("lblAnoPostu"), QStringLiteral("2028"));

        QVERIFY(en<QPushButton>(ventana.get(), "bopInfTerreno")->isChecked());
        QCOMPARE(ventana->windowTitle(), QStringLiteral("TELPA - SIMPLIFICADO (TelpaVidu)"));
    }

    void elegirRegionProvinciaYComuna() {
        elegir(lista("cbxRegiones"), QStringLiteral("Libertador General Bernardo O'Higgins"));
        QCOMPARE(entradas(lista("cbxProvincia")),
                 QStringList({QStringLiteral("Cachapoal"), QStringLiteral("Cardenal Caro"),
                              QStringLiteral("Colchagua")}));
        QCOMPARE(lista("cbxComuna")->currentText(), QStringLiteral("Codegua"));
        QCOMPARE(ventana->codigoComunaSeleccionada(), QStringLiteral("06102"));
        verificarCoherencia();
        QVERIFY(en<QPushButton>(ventana->costosUnitarios(), "obProvincia")->isChecked());

        elegir(lista("cbxRegiones"), QStringLiteral("Aysén del General Carlos Ibáñez del Campo"));
        elegir(lista("cbxProvincia"), QStringLiteral("Capitán Prat"));
        QCOMPARE(entradas(lista("cbxComuna")),
                 QStringList({QStringLiteral("Cochrane"), QStringLiteral("O'Higgins"),
                              QStringLiteral("Tortel")}));
        const QStringList provinciasAntes = entradas(lista("cbxProvincia"));
        elegir(lista("cbxComuna"), QStringLiteral("O'Higgins"));
        QCOMPARE(ventana->codigoComunaSeleccionada(), QStringLiteral("11302"));
        QCOMPARE(entradas(lista("cbxProvincia")), provinciasAntes);
        verificarCoherencia();
    }

    void comunasEnOrdenEspanol() {
        elegir(lista("cbxRegiones"), QStringLiteral("Metropolitana de Santiago"));
        const QStringList comunas = entradas(lista("cbxComuna"));
        QCOMPARE(lista("cbxProvincia")->currentText(), QStringLiteral("Santiago"));
        const auto posicion = [&](const char* n) { return comunas.indexOf(QString::fromUtf8(n)); };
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
        QTest::newRow("acentos ignorados")
            << QStringList{"Río Bueno", "Rauco", "Álamo", "Algarrobo", "Rinconada"}
            << QStringList{"Álamo", "Algarrobo", "Rauco", "Rinconada", "Río Bueno"};
    }
    void ordenEspanol() {
        QFETCH(QStringList, entrada);
        QFETCH(QStringList, esperado);
        scope::ordenarEspanol(entrada);
        QCOMPARE(entrada, esperado);
    }

    void cascadaReducidaDelEditor() {
        elegir(lista("cbxRegiones"), QStringLiteral("Aysén del General Carlos Ibáñez del Campo"));
        const QString codigo = ventana->codigoComunaSeleccionada();
        const QStringList comunasPrincipal = entradas(lista("cbxComuna"));
        QWidget* editor = ventana->costosUnitarios();

        elegir(listaEditor("cbxProvincia"), QStringLiteral("Capitán Prat"));
        QVERIFY(en<QPushButton>(editor, "obProvincia")->isChecked());
        QCOMPARE(entradas(listaEditor("cbxComuna")),
                 QStringList({QStringLiteral("Cochrane"), QStringLiteral("O'Higgins"),
                              QStringLiteral("Tortel")}));
        QCOMPARE(listaEditor("cbxComuna")->currentText(), QStringLiteral("Cochrane"));
        en<QPushButton>(editor, "obComuna")->click();
        elegir(listaEditor("cbxComuna"), QStringLiteral("Tortel"));
        QVERIFY(en<QPushButton>(editor, "obComuna")->isChecked());
        QCOMPARE(entradas(lista("cbxComuna")), comunasPrincipal);
        QCOMPARE(ventana->codigoComunaSeleccionada(), codigo);
        QCOMPARE(lista("cbxProvincia")->currentText(), QStringLiteral("Coyhaique"));
    }

    void navegacion() {
        QWidget* editor = ventana->costosUnitarios();
        en<QPushButton>(ventana.get(), "Option3")->click();
        QVERIFY(!ventana->isVisible());
        QVERIFY(editor->isVisible());
        QVERIFY(en<QPushButton>(editor, "obRegion")->isChecked());
        QVERIFY(!listaEditor("cbxRegiones")->isEnabled());
        en<QPushButton>(editor, "cmdTerminar")->click();
        QVERIFY(ventana->isVisible());
        QVERIFY(!editor->isVisible());
        QVERIFY(en<QPushButton>(ventana.get(), "bopInfTerreno")->isChecked());

        en<QPushButton>(ventana.get(), "obProgInv")->click();
        QVERIFY(!ventana->isVisible());
        QVERIFY(ventana->planInv()->isVisible());
        QVERIFY(en<QPushButton>(ventana->planInv(), "obTerminar")->isVisible());
        en<QPushButton>(ventana->planInv(), "obTerminar")->click();
        QVERIFY(ventana->isVisible());
        QVERIFY(!ventana->planInv()->isVisible());
        QVERIFY(lista("cbxRegiones")->isEnabled());

        en<QPushButton>(ventana.get(), "Ayuda")->click();
        QApplication::setActiveWindow(ventana.get());
        QVERIFY(QTest::qWaitForWindowActive(ventana.get()));
        lista("cbxComuna")->setFocus();
        QTest::keyClick(lista("cbxComuna"), Qt::Key_F1);
        QCOMPARE(falsa->escritorio.ayudasMostradas, 2);
    }
};

TELPA_PRUEBA(TestCascada)
#include "TestCascada.moc"
