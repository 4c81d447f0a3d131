#include "FixturaDatos.h"
#include "FixturaVentanas.h"
#include "RegistroPruebas.h"

#include <QAccessible>

#include <memory>

namespace {

// Result labels in the order the tests list their captions.
const char* const kEtiquetas[] = {
    "lblIGr", "lblC1",       "lblC2",       "lblC3",       "lblP",        "lblTMDA",
    "lblVP",  "lblCasoTipo", "lblPolitica", "lblPolSug",   "lblBNA",      "lblBC",
    "lblTIR", "lblSJGr",     "lblRPL",      "lblRePavCap", "lblRepavAsf", "lblPresup"};

const QStringList kHormigon{
    "11",  "3",    "1,5", "",       "2,7",  "0",    "0", "114",    "1", "SELLO DE GRIETAS",
    "-48", "0,96", "--",  "304 ml", "0 m2", "0 m2", "",  "UF  152"};
const QStringList kAsfalto{"15",     "3",    "2",      "2",    "2,2",
                           "16.940", "665",  "4222",   "3",    "RECAPADO ASFÁLTICO",
                           "12.346", "1,75", "14,2",   "0 m2", "700 m2",
                           "39 m2",  "0 m2", "UF  677"};

} // namespace

// "Evaluar" in the real main window, on a fresh database with a small indicator fixture.
class TestVentanaEvaluar : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;

    QPushButton* boton(const char* nombre) { return f->boton(nombre); }
    void escribir(const char* campo, const QString& texto) { f->linea(campo)->setText(texto); }
    // As a user does: the arrow keys move through the list.
    void elegir(const char* lista, const QString& texto) { f->elegir(f->lista(lista), texto); }
    QStringList leyendas() {
        QStringList t;
        for (const char* e : kEtiquetas)
            t.append(f->etiqueta(e)->text());
        return t;
    }
    // Evaluar, Guardar, Cancelar.
    QList<bool> comandos() {
        return {boton("cmdProces")->isEnabled(), boton("cmdGuardar")->isEnabled(),
                boton("cmdCancelar")->isEnabled()};
    }
    const QList<platform::MensajeMostrado>& mensajes() { return f->falsa.mensajes.mostrados; }

    // The road 7,0 x 100,0 with 2 slabs of 3,5 x 4,0 and 10 cracks, no traffic.
    void llenarHormigon() {
        escribir("txtLong", QStringLiteral("100,0"));
        escribir("txtAncho", QStringLiteral("7,0"));
        escribir("txtGrFis", QStringLiteral("10"));
        escribir("txtNoLosas", QStringLiteral("2"));
        escribir("txtAnchoLosas", QStringLiteral("3,5"));
        escribir("txtLargoLosas", QStringLiteral("4,0"));
    }
    // The same road in asphalt, baches 5 and grietas 10, on an arterial above 16 383 a day.
    void llenarAsfalto() {
        escribir("txtLong", QStringLiteral("100,0"));
        escribir("txtAncho", QStringLiteral("7,0"));
        boton("obAsf")->click();
        elegir("cbxBaches", QStringLiteral("5"));
        elegir("cbxGrietas", QStringLiteral("10"));
        escribir("txtVLfp", QStringLiteral("1.200"));
        escribir("txtC3Efp", QStringLiteral("10"));
    }
    // A section without traffic counts asks first ("Sí" by default); the tests here count the
    // messages of the run itself, so the question is left out.
    void evaluar() {
        QVERIFY(boton("cmdProces")->isEnabled());
        const qsizetype antes = mensajes().size();
        QTest::mouseClick(boton("cmdProces"), Qt::LeftButton);
        auto& m = f->falsa.mensajes.mostrados;
        if (m.size() > antes && m.at(antes).texto.contains(QStringLiteral("¿Evaluar de todos")))
            m.removeAt(antes);
    }

private slots:
    void init() {
        f = std::make_unique<FixturaVentanas>();
        fixtura::indicadoresDelEjemplo();
    }
    void cleanup() { f.reset(); }

    void evaluarMuestraTodo_data() {
        QTest::addColumn<bool>("hormigon");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("nivel");
        QTest::addColumn<QStringList>("esperadas");
        // Concrete in a commune with its own set (sealing at 0,5 UF/ml); asphalt at the national.
        QTest::newRow("hormigón") << true << "Costos Unitarios: valores comunales"
                                  << "COMUNAL" << kHormigon;
        QTest::newRow("asfalto") << false << "Costos Unitarios: valores por defecto"
                                 << "NACIONAL" << kAsfalto;
    }
    void evaluarMuestraTodo() {
        QFETCH(bool, hormigon);
        if (hormigon) {
            fixtura::costos(f->principal()->codigoComunaSeleccionada(),
                            {1.0, 1.0, 1.0, 1.0, 0.5, 1.0, 1.0});
            llenarHormigon();
        } else {
            llenarAsfalto();
        }
        const int antes = int(mensajes().size());
        evaluar();

        QCOMPARE(mensajes().size(), antes + 1);
        QCOMPARE(mensajes().last().tipo, platform::MensajeMostrado::Tipo::Aviso);
        QCOMPARE(mensajes().last().titulo, QStringLiteral("Información"));
        QTEST(mensajes().last().texto, "mensaje");
        QTEST(leyendas(), "esperadas");
        QCOMPARE(comandos(), (QList<bool>{false, true, true}));
        QVERIFY(f->principal()->ultimaEvaluacion().has_value());
        QTEST(f->principal()->ultimaEvaluacion()->nivelCostos, "nivel");
    }

    // A screen reader reads each result as "caption: value" with the tooltip as description,
    // following the caption the pavement gives the quantity labels; a reset (back to concrete)
    // leaves the caption alone. The run is started with Enter on the focused command.
    void resultadosLegibles_data() {
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("descripcion");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("índice") << "lblIGr"
                                << "IGr: 15"
                                << "Índice de Grietas"
                                << "IGr";
        QTest::newRow("dos líneas") << "lblCasoTipo"
                                    << "Caso Tipo: 4222"
                                    << "Caso Tipo"
                                    << "Caso Tipo";
        QTest::newRow("cantidad de asfalto") << "lblRPL"
                                             << "Recapado: 700 m2"
                                             << "Recapado asfáltico"
                                             << "R. Losas";
        QTest::newRow("presupuesto") << "lblPresup"
                                     << "Presupuesto: UF 677"
                                     << "Presupuesto en UF"
                                     << "Presupuesto";
    }
    void resultadosLegibles() {
        QFETCH(QString, etiqueta);
        llenarAsfalto();
        QPushButton* evaluar = boton("cmdProces");
        QCOMPARE(evaluar->text(), QStringLiteral("&Evaluar"));
        evaluar->setFocus(Qt::TabFocusReason);
        QTest::keyClick(evaluar, Qt::Key_Return);
        QCOMPARE(comandos(), (QList<bool>{false, true, true}));

        QLabel* l = f->etiqueta(qPrintable(etiqueta));
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(l);
        QVERIFY(i);
        QTEST(i->text(QAccessible::Name), "nombre");
        QTEST(i->text(QAccessible::Description), "descripcion");
        f->principal()->LimpiarFormulario();
        QTEST(i->text(QAccessible::Name), "titulo");
    }

    // Cancel arms Evaluar again; each run announces the costs again. An asphalt run keeps the
    // concrete quantities of the run before for the save, and shows only its own.
    void evaluarDeNuevo() {
        llenarHormigon();
        evaluar();
        QTest::mouseClick(boton("cmdCancelar"), Qt::LeftButton);
        QCOMPARE(comandos(), (QList<bool>{true, false, false}));
        const int antes = int(mensajes().size());
        evaluar();
        QCOMPARE(mensajes().size(), antes + 1);
        QCOMPARE(mensajes().last().texto, QStringLiteral("Costos Unitarios: valores por defecto"));
        QCOMPARE(f->etiqueta("lblPresup")->text(), QStringLiteral("UF  61"));

        QTest::mouseClick(boton("cmdCancelar"), Qt::LeftButton);
        llenarAsfalto();
        evaluar();
        QCOMPARE(leyendas(), kAsfalto);
        const evaluation::Resultado& r = *f->principal()->ultimaEvaluacion();
        QVERIFY(!r.hormigon);
        QCOMPARE(r.cantidades.bacheo, 39.0);
        QCOMPARE(r.cantidades.selloJuntBasica, 304.0);
        QCOMPARE(r.cantidades.repavHCV, 700.0);
        QCOMPARE(comandos(), (QList<bool>{false, true, true}));

        // And back: a concrete run keeps the asphalt quantities.
        QTest::mouseClick(boton("cmdCancelar"), Qt::LeftButton);
        boton("obHcv")->click();
        escribir("txtRL", QStringLiteral("2"));
        fixtura::indicador(QStringLiteral("INTERMEDIA"), QStringLiteral("42401"), 1.0, 1.0, 1.0);
        evaluar();
        const evaluation::Resultado& h = *f->principal()->ultimaEvaluacion();
        QVERIFY2(h.hormigon, qPrintable(f->falsa.mensajes.ultimoTexto()));
        QCOMPARE(h.cantidades.selloJuntBasica, 348.0);
        QCOMPARE(h.cantidades.bacheo, 39.0);
        QCOMPARE(h.cantidades.recapado, 700.0);
    }

    // A survey not complete cannot be evaluated, and the button says why; a complete one the
    // evaluation refuses says which field and changes nothing, not even the cost message.
    void entradaRechazada() {
        llenarHormigon();
        escribir("txtLargoLosas", QStringLiteral("0,0"));
        QVERIFY(!boton("cmdProces")->isEnabled());
        QCOMPARE(boton("cmdProces")->toolTip(),
                 QStringLiteral("Para evaluar falta: Largo de losas"));
        escribir("txtLargoLosas", QStringLiteral("4,0"));
        escribir("txtVLfp", QStringLiteral("999.999.999.999"));
        const int antes = int(mensajes().size());
        evaluar();
        QCOMPARE(mensajes().size(), antes + 1);
        QCOMPARE(mensajes().last().tipo, platform::MensajeMostrado::Tipo::Error);
        QCOMPARE(mensajes().last().titulo, QStringLiteral("TelpaVidu"));
        QCOMPARE(mensajes().last().texto,
                 QStringLiteral("No se puede evaluar: el tránsito diario del tramo es demasiado "
                                "alto. Revise los conteos de tránsito."));
        QCOMPARE(leyendas(), QStringList(int(std::size(kEtiquetas)), QString()));
        QCOMPARE(comandos(), (QList<bool>{true, false, false}));
        QVERIFY(!f->principal()->ultimaEvaluacion().has_value());
    }

    // Missing indicators are reported after the cost message; the earlier result stays on
    // screen and kept, and Guardar stays disabled.
    void faltanIndicadores() {
        llenarHormigon();
        evaluar();
        QTest::mouseClick(boton("cmdCancelar"), Qt::LeftButton);
        const QStringList mostradas = leyendas();
        fixtura::ejecutar(QStringLiteral("DELETE FROM IndicesModificados"));
        const int antes = int(mensajes().size());
        evaluar();
        QCOMPARE(mensajes().size(), antes + 2);
        QCOMPARE(mensajes().at(antes).texto,
                 QStringLiteral("Costos Unitarios: valores por defecto"));
        QCOMPARE(mensajes().last().tipo, platform::MensajeMostrado::Tipo::Error);
        QVERIFY2(mensajes().last().texto.contains(QStringLiteral("1140")),
                 qPrintable(mensajes().last().texto));
        QCOMPARE(leyendas(), mostradas);
        QCOMPARE(comandos(), (QList<bool>{true, false, false}));
        QCOMPARE(f->principal()->ultimaEvaluacion()->presupuesto, 60.8f);
    }
};

TELPA_PRUEBA(TestVentanaEvaluar)
#include "TestVentanaEvaluar.moc"
