#include "FixturaVentanas.h"
#include "RegistroPruebas.h"

#include "NotacionCampo.h"

using Tipo = platform::MensajeMostrado::Tipo;

namespace {

const QString kPreguntaAncho = QStringLiteral("Ancho losas no corresponde.\r\r¿Necesita hacer "
                                              "cambios?");
const QString kPreguntaLosas = QStringLiteral("¿Está seguro del número de losas?");

} // namespace

// The checks made when the user leaves a field: their messages, the answers, and whether the
// focus stays; and the enabling of "Evaluar" on leaving the slab fields.
class TestEncuestaSalidas : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;

    QStringList textosMostrados() const {
        QStringList t;
        for (const platform::MensajeMostrado& m : f->falsa.mensajes.mostrados) {
            // Questions carry no icon; the zero messages are information; all say "Información".
            const bool pregunta = m.texto == kPreguntaAncho || m.texto == kPreguntaLosas;
            if (m.tipo != (pregunta ? Tipo::Pregunta : Tipo::Informacion) ||
                m.titulo != QStringLiteral("Información"))
                t << QStringLiteral("(tipo o título inesperado) ") + m.texto;
            else
                t << m.texto;
        }
        return t;
    }

    // With the row's answers queued, types `teclas` into `campo` and leaves it with Tab: the
    // row's messages are shown, then the focus is on `siguiente`, or stays on the field, which
    // holds `quedaCon`.
    void salirConTab(const char* campo, const char* siguiente) {
        QFETCH(QString, teclas);
        QFETCH(QList<bool>, respuestas);
        QFETCH(QStringList, mensajes);
        QFETCH(QString, quedaCon);
        for (bool r : respuestas)
            f->falsa.mensajes.responder(r);
        QLineEdit* c = f->linea(campo);
        f->entrar(c);
        f->teclear(teclas);
        QTest::keyClick(c, Qt::Key_Tab);
        QCOMPARE(textosMostrados(), mensajes);
        if (quedaCon.isEmpty()) {
            QCOMPARE(FixturaVentanas::nombreFoco(), QLatin1String(siguiente));
        } else {
            QCOMPARE(FixturaVentanas::nombreFoco(), QLatin1String(campo));
            QCOMPARE(pruebas::notacion(c), quedaCon);
        }
    }

private slots:
    void init() {
        f = std::make_unique<FixturaVentanas>();
        QVERIFY(f->activa());
    }
    void cleanup() { f.reset(); }

    // Zero in a field that cannot be zero: the message, and the focus stays whatever tries to
    // move it; once the field holds a value it can be left.
    void ceroAlSalir_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("salida");
        QTest::newRow("longitud, Tab") << "txtLong"
                                       << "No se acepta longitud 0"
                                       << "tab";
        QTest::newRow("ancho, Enter") << "txtAncho"
                                      << "No se acepta ancho 0"
                                      << "enter";
        QTest::newRow("largo losas, Mayús+Tab") << "txtLargoLosas"
                                                << "Largo Losas > 0"
                                                << "backtab";
        QTest::newRow("longitud, clic en Plan de Inversiones") << "txtLong"
                                                               << "No se acepta longitud 0"
                                                               << "clic";
    }
    void ceroAlSalir() {
        QFETCH(QString, campo);
        QFETCH(QString, mensaje);
        QFETCH(QString, salida);
        QLineEdit* c = f->linea(qPrintable(campo));
        f->entrar(c);
        auto salir = [&] {
            if (salida == QLatin1String("tab"))
                QTest::keyClick(c, Qt::Key_Tab);
            else if (salida == QLatin1String("backtab"))
                QTest::keyClick(c, Qt::Key_Backtab, Qt::ShiftModifier);
            else if (salida == QLatin1String("enter"))
                QTest::keyClick(c, Qt::Key_Return);
            else {
                QPushButton* plan = f->boton("obProgInv");
                QTest::mouseClick(f->principal()->windowHandle(), Qt::LeftButton, {},
                                  plan->mapTo(f->principal(), plan->rect().center()));
            }
        };
        salir();
        QCOMPARE(textosMostrados(), QStringList{mensaje});
        QCOMPARE(FixturaVentanas::nombreFoco(), campo);
        // Refused, the click went nowhere: the main window is still the one shown.
        QVERIFY(f->principal()->isVisible());

        f->teclear(QStringLiteral("5"));
        salir();
        QCOMPARE(f->mensajes(), 1);
        QVERIFY(FixturaVentanas::nombreFoco() != campo);
    }

    void numeroLosas_data() {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QList<bool>>("respuestas");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<QString>("quedaCon"); // the field's text as left; empty when it is left
        QTest::newRow("5 sin pregunta") << "5" << QList<bool>{} << QStringList{} << "";
        QTest::newRow("6, No") << "6" << QList<bool>{false} << QStringList{kPreguntaLosas} << "[6]";
        QTest::newRow("6, Sí") << "6" << QList<bool>{true} << QStringList{kPreguntaLosas} << "";
        QTest::newRow("0") << "" << QList<bool>{} << QStringList{"N° Losas > 0"} << "[0]";
    }
    void numeroLosas() { salirConTab("txtNoLosas", "txtAnchoLosas"); }

    // Width of the slabs against the road width (7,0 unless said otherwise), compared in single
    // precision; the zero message comes first and the width question can follow it.
    void anchoLosas_data() {
        QTest::addColumn<QString>("anchoVia");
        QTest::addColumn<QString>("noLosas");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QList<bool>>("respuestas");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<QString>("quedaCon");
        QTest::newRow("2 de 3,5") << "7,0"
                                  << "2"
                                  << "3,5" << QList<bool>{} << QStringList{} << "";
        QTest::newRow("3 de 2,3: diferencia 0,1") << "7,0"
                                                  << "3"
                                                  << "2,3" << QList<bool>{} << QStringList{} << "";
        QTest::newRow("2 de 3,4, cambiar")
            << "7,0"
            << "2"
            << "3,4" << QList<bool>{true} << QStringList{kPreguntaAncho} << "[3,4]";
        QTest::newRow("2 de 3,4, dejar")
            << "7,0"
            << "2"
            << "3,4" << QList<bool>{false} << QStringList{kPreguntaAncho} << "";
        QTest::newRow("ancho 0 y no corresponde")
            << "7,0"
            << "2"
            << "" << QList<bool>{false} << QStringList{"Ancho Losas > 0", kPreguntaAncho}
            << "[0,0]";
        QTest::newRow("ancho 0 sobre vía 0")
            << "0,0"
            << "2"
            << "" << QList<bool>{} << QStringList{"Ancho Losas > 0"} << "[0,0]";
    }
    void anchoLosas() {
        QFETCH(QString, anchoVia);
        QFETCH(QString, noLosas);
        f->linea("txtAncho")->setText(anchoVia);
        f->linea("txtNoLosas")->setText(noLosas);
        salirConTab("txtAnchoLosas", "txtLargoLosas");
    }

    // On a concrete road "Evaluar" is enabled as soon as none of the three slab values is
    // zero, and until then its tooltip names those missing.
    void evaluarConLosas_data() {
        QTest::addColumn<QString>("ancho");
        QTest::addColumn<QString>("largo");
        QTest::addColumn<QString>("falta");
        QTest::newRow("las tres") << "3,5"
                                  << "4,0"
                                  << "";
        QTest::newRow("sin largo") << "3,5"
                                   << "0,0"
                                   << "Largo de losas";
        QTest::newRow("sin ancho") << "0,0"
                                   << "4,0"
                                   << "Ancho de losas";
    }
    void evaluarConLosas() {
        QFETCH(QString, ancho);
        QFETCH(QString, largo);
        QFETCH(QString, falta);
        f->principal()->LimpiarFormulario();
        QVERIFY(!f->boton("cmdProces")->isEnabled());
        f->linea("txtLong")->setText(QStringLiteral("100,0"));
        f->linea("txtAncho")->setText(QStringLiteral("7,0"));
        f->linea("txtAnchoLosas")->setText(ancho);
        f->linea("txtLargoLosas")->setText(largo);
        QLineEdit* c = f->linea("txtNoLosas");
        f->entrar(c);
        f->teclear(QStringLiteral("2"));
        QCOMPARE(f->boton("cmdProces")->isEnabled(), falta.isEmpty());
        QCOMPARE(f->boton("cmdProces")->toolTip(),
                 falta.isEmpty() ? QStringLiteral("Procesar la información de terreno")
                                 : QStringLiteral("Para evaluar falta: ") + falta);
    }

    // The slab checks never hold the focus when the user goes to "Asfalto" (which hides the
    // slabs), nor while their field is out of sight.
    void losasOcultasNoRetienen() {
        QLineEdit* losas = f->linea("txtNoLosas");
        f->entrar(losas);
        QTest::mouseClick(f->boton("obAsf"), Qt::LeftButton);
        QCOMPARE(FixturaVentanas::nombreFoco(), QStringLiteral("obAsf"));
        QVERIFY(f->boton("obAsf")->isChecked());
        QVERIFY(!losas->isVisible());
        // Left in the hidden field by the program, a click elsewhere is a click elsewhere.
        losas->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(f->linea("txtLong"), Qt::LeftButton);
        QCOMPARE(FixturaVentanas::nombreFoco(), QStringLiteral("txtLong"));
        QCOMPARE(f->mensajes(), 0);
    }
};

TELPA_PRUEBA(TestEncuestaSalidas)
#include "TestEncuestaSalidas.moc"
