#include "FixturaVentanas.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "app/Module1.h"

#include <memory>

namespace {

const char* const kEtiquetas[] = {
    "lblIGr", "lblC1",       "lblC2",       "lblC3",       "lblP",     "lblTMDA",
    "lblVP",  "lblCasoTipo", "lblPolitica", "lblPolSug",   "lblBNA",   "lblBC",
    "lblTIR", "lblSJGr",     "lblRPL",      "lblRePavCap", "lblPresup"};

} // namespace

// A result on screen belongs to the inputs it was computed from: any change of an input makes
// it stale, and only a fresh "Evaluar" lets the section be stored.
class TestResultadoVigente : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;

    void evaluarTramo() {
        f->linea("txtNombreVia")->setText(QStringLiteral("AV. MATTA"));
        f->linea("txtTrInicio")->setText(QStringLiteral("SAN DIEGO"));
        f->linea("txtTrFin")->setText(QStringLiteral("SANTA ROSA"));
        f->linea("txtLong")->setText(QStringLiteral("120,0"));
        f->linea("txtAncho")->setText(QStringLiteral("7,0"));
        f->linea("txtGrFis")->setText(QStringLiteral("10"));
        f->linea("txtNoLosas")->setText(QStringLiteral("2"));
        f->linea("txtAnchoLosas")->setText(QStringLiteral("3,5"));
        f->linea("txtLargoLosas")->setText(QStringLiteral("4,0"));
        f->linea("txtVLfp")->setText(QStringLiteral("100"));
        f->boton("cmdProces")->click();
        QVERIFY2(f->boton("cmdGuardar")->isEnabled(), qPrintable(f->falsa.mensajes.ultimoTexto()));
    }

    // Evaluar, Guardar, and whether every result label shows as applying.
    QList<bool> estado() {
        bool vigentes = true;
        for (const char* e : kEtiquetas)
            vigentes = vigentes && f->etiqueta(e)->isEnabled();
        return {f->boton("cmdProces")->isEnabled(), f->boton("cmdGuardar")->isEnabled(), vigentes};
    }
    QStringList textos() {
        QStringList t;
        for (const char* e : kEtiquetas)
            t << f->etiqueta(e)->text();
        return t;
    }

    // Changes a control as the user does: a digit or letter typed, the next list entry, a
    // click on a pavement button.
    void cambiar(const QString& nombre) {
        QWidget* w = f->control<QWidget>(qPrintable(nombre));
        if (auto* linea = qobject_cast<QLineEdit*>(w)) {
            f->entrar(linea);
            f->teclear(linea->text().startsWith(QLatin1Char('7')) ? QStringLiteral("8")
                                                                  : QStringLiteral("7"));
        } else if (auto* lista = qobject_cast<QComboBox*>(w)) {
            lista->setFocus(Qt::TabFocusReason);
            QTest::keyClick(lista,
                            lista->currentIndex() + 1 < lista->count() ? Qt::Key_Down : Qt::Key_Up);
        } else {
            QTest::mouseClick(qobject_cast<QPushButton*>(w), Qt::LeftButton);
        }
    }

    static int filasGuardadas() {
        pruebas::Sql q;
        q.exec(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno"));
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void init() {
        f = std::make_unique<FixturaVentanas>();
        QVERIFY(f->activa());
    }
    void cleanup() { f.reset(); }

    void cambioVence_data() {
        QTest::addColumn<QString>("control");
        for (const char* c :
             {"cbxRegiones", "cbxProvincia",  "cbxComuna",     "txtLocalidad", "txtNombreVia",
              "cbxCalzada",  "txtTrInicio",   "txtTrFin",      "txtLong",      "txtAncho",
              "cbxNumPist",  "cbxEstado",     "obAsf",         "txtGrFis",     "txtRL",
              "txtNoLosas",  "txtAnchoLosas", "txtLargoLosas", "cbxSello",     "cbxBaches",
              "cbxGrietas",  "cbxDespr",      "cbxAhuell",     "cbxRugosidad", "txtVLfp",
              "txtBTBfp",    "txtC2Efp",      "txtC3Efp",      "txtVLpp",      "txtBTBpp",
              "txtC2Epp",    "txtC3Epp",      "cbxLC"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    // Each change disables "Guardar", enables "Evaluar" and greys the results, which keep
    // their texts; "Guardar" then stores nothing. A fresh "Evaluar" makes them apply again.
    void cambioVence() {
        QFETCH(QString, control);
        evaluarTramo();
        QCOMPARE(estado(), (QList<bool>{false, true, true}));
        const QStringList antes = textos();

        cambiar(control);
        QCOMPARE(estado(), (QList<bool>{true, false, false}));
        QCOMPARE(textos(), antes);
        QTest::mouseClick(f->boton("cmdGuardar"), Qt::LeftButton);
        QCOMPARE(filasGuardadas(), 0);

        f->boton("cmdProces")->click();
        QCOMPARE(estado(), (QList<bool>{false, true, true}));
    }

    // Going back to the evaluated value does not make the old result apply again.
    void volverAlValorNoBasta() {
        evaluarTramo();
        QLineEdit* largo = f->linea("txtLong");
        f->entrar(largo);
        f->teclear(QStringLiteral("500"));
        QCOMPARE(largo->text(), QStringLiteral("500,0"));
        f->entrar(largo);
        f->teclear(QStringLiteral("120"));
        QCOMPARE(largo->text(), QStringLiteral("120,0"));
        QCOMPARE(estado(), (QList<bool>{true, false, false}));
    }

    // The upper case written on leaving a text field is no change of the section.
    void mayusculasAlSalir() {
        evaluarTramo();
        QLineEdit* via = f->linea("txtNombreVia");
        f->entrar(via);
        f->teclear(QStringLiteral("lira"));
        // Evaluated while the field still has the focus (a click() moves no focus).
        f->boton("cmdProces")->click();
        QVERIFY(via->hasFocus());
        QCOMPARE(estado(), (QList<bool>{false, true, true}));
        QTest::keyClick(via, Qt::Key_Tab);
        QCOMPARE(via->text(), QStringLiteral("LIRA"));
        QCOMPARE(estado(), (QList<bool>{false, true, true}));
    }
};

TELPA_PRUEBA(TestResultadoVigente)
#include "TestResultadoVigente.moc"
