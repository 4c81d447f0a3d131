/*
 * Tests the survey form of the main window: defaults and reset, the asphalt/concrete switch, the
 * failure total, the RegistroEncuesta read from the widgets, the Enter order and accessible names.
 * Each test gets a new FixturaVentanas from init, discarded in cleanup, so every case starts from
 * the form's defaults. Widgets are found by object name. The visible survey panel is the current
 * page of the window's QStackedWidget. f->mensajes() counts the dialogs shown, so tests can check
 * that nothing was reported.
 */
#include "FixturaVentanas.h"
#include "RegistroPruebas.h"

#include "evaluation/Entradas.h"
#include "plan/gui/frmPlanInv.h"

#include <QLayout>
#include <QStackedWidget>

// Defaults, reset, pavement switch, failure total, the record read from the form, the order in
// which Enter walks the form and the names assistive tools read.
class TestEncuesta : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;

    // Uses the first QStackedWidget found under the main window.
    QWidget* panelVisible() const {
        return f->principal()->findChild<QStackedWidget*>()->currentWidget();
    }

    // Every survey field at its default, the commands aside.
    void verificarPredeterminados() {
        // Decimal fields default to "0,0" with a decimal comma. Count fields default to "0".
        for (const char* n : {"txtNombreVia", "txtTrInicio", "txtTrFin"})
            QCOMPARE(f->linea(n)->text(), QString());
        for (const char* n : {"txtLong", "txtAncho", "txtAnchoLosas", "txtLargoLosas"})
            QCOMPARE(f->linea(n)->text(), QStringLiteral("0,0"));
        for (const char* n :
             {"txtGrFis", "txtRL", "txtNoLosas", "txtVLfp", "txtBTBfp", "txtC2Efp", "txtC3Efp",
              "txtVLpp", "txtBTBpp", "txtC2Epp", "txtC3Epp", "txtPorcTot"})
            QCOMPARE(f->linea(n)->text(), QStringLiteral("0"));
        const std::pair<const char*, const char*> listas[] = {
            {"cbxCalzada", "ÚNICA"},
            {"cbxNumPist", "2"},
            {"cbxEstado", "REGULAR"},
            {"cbxSello", "REGULAR"},
            {"cbxBaches", "0"},
            {"cbxGrietas", "0"},
            {"cbxDespr", "0"},
            {"cbxRugosidad", "3 Medianamente Rugoso"},
            {"cbxAhuell", "5,1 a 10 mm"},
            {"cbxLC", "Si"},
            {"cbxAno", "2026"}};
        for (const auto& [n, texto] : listas)
            QCOMPARE(f->lista(n)->currentText(), QString::fromUtf8(texto));
        // Concrete is the default pavement, so its panel is the one shown.
        QVERIFY(f->boton("obHcv")->isChecked());
        QCOMPARE(panelVisible()->objectName(), QStringLiteral("pbxHormigon"));
        const RegistroEncuesta r = f->principal()->leerRegistro();
        // The default roughness is the third item, so its class is 3. The default rutting item is
        // the third one, at 2.0, between 1.5 and 2.5 in listasDerivadas.
        QCOMPARE(int(r.claseRugosidad), 3);
        QCOMPARE(r.coefAhuellamiento, 2.0f);
    }

private slots:
    void init() {
        f = std::make_unique<FixturaVentanas>();
        QVERIFY(f->activa());
    }
    void cleanup() { f.reset(); }

    void inicio() {
        verificarPredeterminados();
        // Nothing typed yet: "Evaluar" waits, and its tooltip says for what.
        QVERIFY(!f->boton("cmdProces")->isEnabled());
        // With concrete as the default, the missing fields include the three slab fields as well
        // as length and width.
        QCOMPARE(f->boton("cmdProces")->toolTip(),
                 QStringLiteral("Para evaluar falta: Longitud, Ancho, N° de losas, Ancho de "
                                "losas, Largo de losas"));
        QVERIFY(!f->boton("cmdGuardar")->isEnabled());
        QVERIFY(!f->boton("cmdCancelar")->isEnabled());
        QCOMPARE(f->mensajes(), 0);
        // The failure total is computed by the form, never typed.
        QVERIFY(f->linea("txtPorcTot")->isReadOnly());
    }

    void limpiarFormulario() {
        f->entrar(f->linea("txtLocalidad"));
        f->teclear(QStringLiteral("villa alegre"));
        f->elegir(f->lista("cbxComuna"), f->lista("cbxComuna")->itemText(1));
        const QString comuna = f->principal()->codigoComunaSeleccionada();
        f->elegir(f->lista("cbxAno"), QStringLiteral("2028"));
        f->linea("txtNombreVia")->setText(QStringLiteral("LOS ROBLES"));
        f->linea("txtLong")->setText(QStringLiteral("120,0"));
        f->linea("txtNoLosas")->setText(QStringLiteral("3"));
        // "1.200" uses a thousands point.
        f->linea("txtVLpp")->setText(QStringLiteral("1.200"));
        QTest::mouseClick(f->boton("obAsf"), Qt::LeftButton);
        // 4 % count picks the fifth item, or wraps for shorter lists. A two-item list gets index 4
        // % 2 = 0.
        for (const char* n : {"cbxBaches", "cbxRugosidad", "cbxAhuell", "cbxNumPist", "cbxLC"})
            f->elegir(f->lista(n), f->lista(n)->itemText(4 % f->lista(n)->count()));
        // Result labels and "Guardar" are set directly, so the reset has something to clear.
        f->etiqueta("lblIGr")->setText(QStringLiteral("12"));
        f->etiqueta("lblPresup")->setText(QStringLiteral("1.500"));
        f->boton("cmdGuardar")->setEnabled(true);

        f->principal()->LimpiarFormulario();

        verificarPredeterminados();
        for (const char* n : {"lblIGr", "lblPresup", "lblRepavAsf"})
            QVERIFY(f->etiqueta(n)->text().isEmpty());
        for (const char* n : {"cmdProces", "cmdGuardar", "cmdCancelar"})
            QVERIFY2(!f->boton(n)->isEnabled(), n);
        // Scope and locality stay; the year goes back and the plan window follows it.
        QCOMPARE(f->linea("txtLocalidad")->text(), QStringLiteral("VILLA ALEGRE"));
        QCOMPARE(f->principal()->codigoComunaSeleccionada(), comuna);
        // The plan window's year label follows the form's year back to 2026.
        QCOMPARE(f->plan()->findChild<QLabel*>(QStringLiteral("lblAnoPostu"))->text(),
                 QStringLiteral("2026"));
        QCOMPARE(f->mensajes(), 0);
    }

    // The expected titles and tooltips of the result labels shown for each pavement, in label
    // order.
    void interruptorPavimento_data() {
        QTest::addColumn<bool>("asfalto");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("titulos");
        QTest::addColumn<QStringList>("tooltips");
        QTest::newRow("asfalto") << true << "pbxAsfalto"
                                 << QStringList{"Sello Asf", "Recapado", "Bacheo", "Repavim"}
                                 << QStringList{"Sello asfáltico", "Recapado asfáltico",
                                                "Bacheo profundo", "Rehabilitación pavimento"};
        QTest::newRow("hormigón") << false << "pbxHormigon"
                                  << QStringList{"Sello J-Gr", "R. Losas", "Repavim"}
                                  << QStringList{"Sello de junturas y grietas",
                                                 "Reemplazo parcial de losas",
                                                 "Rehabilitación pavimento"};
    }
    void interruptorPavimento() {
        QFETCH(bool, asfalto);
        QFETCH(QString, panel);
        QFETCH(QStringList, titulos);
        QFETCH(QStringList, tooltips);
        // Start from the other pavement, so that the switch has something to do.
        QTest::mouseClick(f->boton(asfalto ? "obHcv" : "obAsf"), Qt::LeftButton);
        // Records the "Evaluar" state before switching, to show the switch leaves it alone.
        const bool evaluar = f->boton("cmdProces")->isEnabled();
        QTest::mouseClick(f->boton(asfalto ? "obAsf" : "obHcv"), Qt::LeftButton);

        QCOMPARE(panelVisible()->objectName(), panel);
        QCOMPARE(f->principal()->leerRegistro().hormigon, !asfalto);
        QStringList vistos;
        QStringList vistosTooltip;
        // Hidden labels are skipped. For each visible one, its title is the widget just before it
        // in its parent's layout.
        for (const char* n : {"lblSJGr", "lblRPL", "lblRePavCap", "lblRepavAsf"}) {
            QLabel* l = f->etiqueta(n);
            if (!l->isVisible())
                continue;
            QLabel* titulo =
                qobject_cast<QLabel*>(l->parentWidget()
                                          ->layout()
                                          ->itemAt(l->parentWidget()->layout()->indexOf(l) - 1)
                                          ->widget());
            QVERIFY(titulo && titulo->isVisible());
            vistos << titulo->text();
            vistosTooltip << l->toolTip();
        }
        QCOMPARE(vistos, titulos);
        QCOMPARE(vistosTooltip, tooltips);
        // The switch changes no command state.
        QCOMPARE(f->boton("cmdProces")->isEnabled(), evaluar);
    }

    // A total over 100 is reported each time the total changes to such a value, not refused;
    // "Evaluar" waits until the total is 100 or less again.
    void totalFallas() {
        // The reset puts concrete back, so asphalt is chosen again. With asphalt, only length and
        // width are required.
        QTest::mouseClick(f->boton("obAsf"), Qt::LeftButton);
        f->principal()->LimpiarFormulario();
        QTest::mouseClick(f->boton("obAsf"), Qt::LeftButton);
        QVERIFY(!f->boton("cmdProces")->isEnabled());
        QCOMPARE(f->boton("cmdProces")->toolTip(),
                 QStringLiteral("Para evaluar falta: Longitud, Ancho"));
        // An asphalt section with every failure list at 0 is complete.
        f->linea("txtLong")->setText(QStringLiteral("100,0"));
        f->linea("txtAncho")->setText(QStringLiteral("7,0"));
        QVERIFY(f->boton("cmdProces")->isEnabled());
        QCOMPARE(f->boton("cmdProces")->toolTip(),
                 QStringLiteral("Procesar la información de terreno"));

        f->elegir(f->lista("cbxBaches"), QStringLiteral("50"));
        QVERIFY(f->boton("cmdProces")->isEnabled());
        f->elegir(f->lista("cbxGrietas"), QStringLiteral("33"));
        QCOMPARE(f->mensajes(), 0);
        f->elegir(f->lista("cbxDespr"), QStringLiteral("25"));
        QCOMPARE(f->linea("txtPorcTot")->text(), QStringLiteral("108"));
        // Arrow keys pass through 5, 10 and 20 on the way to 25: 88, 93, 103 and 108.
        QCOMPARE(f->mensajes(), 2);
        const platform::MensajeMostrado m = f->falsa.mensajes.mostrados.last();
        QCOMPARE(m.tipo, platform::MensajeMostrado::Tipo::Error);
        QCOMPARE(m.titulo, QStringLiteral("Error"));
        QCOMPARE(m.texto, QStringLiteral("La Superficie fallada excede\rel 100% del Pavimento"));
        QVERIFY(!f->boton("cmdProces")->isEnabled());
        QVERIFY(f->boton("cmdProces")->toolTip().contains(QStringLiteral("«% Total» de fallas")));

        f->elegir(f->lista("cbxDespr"), QStringLiteral("10"));
        QVERIFY(f->boton("cmdProces")->isEnabled());
        QCOMPARE(f->linea("txtPorcTot")->text(), QStringLiteral("93"));
        QCOMPARE(f->mensajes(), 3); // passing 20 on the way back: 103
        const RegistroEncuesta r = f->principal()->leerRegistro();
        // The computed total agrees with the field: 50 + 33 + 10 = 93.
        QCOMPARE(evaluation::totalFallas(r.baches, r.grietas, r.desprendim), 93.0);
    }

    void listasDerivadas_data() {
        QTest::addColumn<int>("posicion");
        // Rutting items step by 0.5 from 1.0, so position 1 gives 1.5 and position 4 gives 3.0.
        QTest::addColumn<float>("coeficiente");
        QTest::newRow("1") << 0 << 1.0f;
        QTest::newRow("2") << 1 << 1.5f;
        QTest::newRow("4") << 3 << 2.5f;
        QTest::newRow("5") << 4 << 3.0f;
    }
    void listasDerivadas() {
        QFETCH(int, posicion);
        QFETCH(float, coeficiente);
        // Roughness is chosen before switching to asphalt. Rutting is chosen after, since its list
        // is on the asphalt panel.
        f->elegir(f->lista("cbxRugosidad"), f->lista("cbxRugosidad")->itemText(posicion));
        QTest::mouseClick(f->boton("obAsf"), Qt::LeftButton);
        f->elegir(f->lista("cbxAhuell"), f->lista("cbxAhuell")->itemText(posicion));
        const RegistroEncuesta r = f->principal()->leerRegistro();
        // The roughness class is the item position plus one.
        QCOMPARE(int(r.claseRugosidad), posicion + 1);
        QCOMPARE(r.coefAhuellamiento, coeficiente);
    }

    void leerRegistro() {
        f->linea("txtNombreVia")->setText(QStringLiteral("AV. LOS ROBLES"));
        f->linea("txtTrInicio")->setText(QStringLiteral("CALLE 1"));
        f->linea("txtTrFin")->setText(QStringLiteral("CALLE 9"));
        // "1.234,5" mixes a thousands point with a decimal comma and must read as 1234.5. "1.500"
        // reads as 1500.
        f->linea("txtLong")->setText(QStringLiteral("1.234,5"));
        f->linea("txtAncho")->setText(QStringLiteral("7,0"));
        f->linea("txtNoLosas")->setText(QStringLiteral("2"));
        f->linea("txtAnchoLosas")->setText(QStringLiteral("3,5"));
        f->linea("txtLargoLosas")->setText(QStringLiteral("4,5"));
        f->linea("txtGrFis")->setText(QStringLiteral("12"));
        f->linea("txtVLfp")->setText(QStringLiteral("1.500"));
        f->linea("txtC3Epp")->setText(QStringLiteral("7"));
        f->elegir(f->lista("cbxCalzada"), QStringLiteral("SUR"));
        f->elegir(f->lista("cbxNumPist"), QStringLiteral("4"));
        f->elegir(f->lista("cbxLC"), QStringLiteral("No"));
        QTest::mouseClick(f->boton("obAsf"), Qt::LeftButton);
        f->elegir(f->lista("cbxBaches"), QStringLiteral("4"));

        const RegistroEncuesta r = f->principal()->leerRegistro();
        // idOficial is the selected commune's five-character code.
        QCOMPARE(r.idOficial, f->principal()->codigoComunaSeleccionada());
        QCOMPARE(r.idOficial.size(), 5);
        QCOMPARE(r.calleCalz, QStringLiteral("AV. LOS ROBLES"));
        QCOMPARE(r.inicioTramo, QStringLiteral("CALLE 1"));
        QCOMPARE(r.finTramo, QStringLiteral("CALLE 9"));
        QCOMPARE(r.identifCalz, QStringLiteral("SUR"));
        QCOMPARE(r.largTramo, 1234.5);
        QCOMPARE(r.anchoTramo, 7.0);
        QCOMPARE(r.noPistas, 4.0);
        QCOMPARE(r.noLosas, 2.0);
        QCOMPARE(r.anchoLosas, 3.5);
        QCOMPARE(r.largoLosas, 4.5);
        QCOMPARE(r.grieFisu, 12.0);
        QCOMPARE(r.vlFp, 1500.0);
        QCOMPARE(r.cMas2ePp, 7.0);
        QCOMPARE(r.baches, 4.0);
        QVERIFY(!r.hormigon);
        QVERIFY(!r.locColect);
        // Fields left untouched read back at their list defaults.
        QCOMPARE(r.estadoPav, QStringLiteral("REGULAR"));
        QCOMPARE(r.ahuellam, QStringLiteral("5,1 a 10 mm"));
        QCOMPARE(r.rugosidad, QStringLiteral("3 Medianamente Rugoso"));
    }

    void textoLibre_data() {
        QTest::addColumn<QString>("campo");
        QTest::newRow("localidad") << "txtLocalidad";
        QTest::newRow("vía") << "txtNombreVia";
        QTest::newRow("inicio") << "txtTrInicio";
        QTest::newRow("fin") << "txtTrFin";
    }
    // While editing, text stays exactly as typed, spaces included. Return leaves the field and
    // uppercases it without trimming.
    void textoLibre() {
        QFETCH(QString, campo);
        QLineEdit* c = f->linea(qPrintable(campo));
        f->entrar(c);
        f->teclear(QStringLiteral(" av. o'higgins "));
        QCOMPARE(c->text(), QStringLiteral(" av. o'higgins "));
        QTest::keyClick(c, Qt::Key_Return);
        QVERIFY(!c->hasFocus());
        QCOMPARE(c->text(), QStringLiteral(" AV. O'HIGGINS "));
    }

    // Enter walks the form top to bottom and left to right, through the visible survey panel,
    // and ends on "Evaluar".
    void recorridoConEnter_data() {
        QTest::addColumn<bool>("asfalto");
        QTest::addColumn<QStringList>("recorrido");
        // Fields before and after the pavement panel, shared by both rows.
        const QStringList antes{"txtLocalidad",    "cbxAno",      "txtNombreVia", "cbxCalzada",
                                "chkRepetirCalle", "txtTrInicio", "txtTrFin",     "txtLong",
                                "txtAncho",        "cbxNumPist",  "cbxEstado"};
        const QStringList despues{"cbxRugosidad", "txtVLfp", "txtBTBfp", "txtC2Efp",
                                  "txtC3Efp",     "txtVLpp", "txtBTBpp", "txtC2Epp",
                                  "txtC3Epp",     "cbxLC",   "cmdProces"};
        // Like option buttons, Tab stops only at the chosen pavement.
        QTest::newRow("hormigón") << false
                                  << antes +
                                         QStringList{"obHcv",      "txtGrFis",      "txtRL",
                                                     "txtNoLosas", "txtAnchoLosas", "txtLargoLosas",
                                                     "cbxSello"} +
                                         despues;
        QTest::newRow("asfalto") << true
                                 << antes +
                                        QStringList{"obAsf", "cbxBaches", "cbxGrietas", "cbxDespr",
                                                    "cbxAhuell"} +
                                        despues;
    }
    void recorridoConEnter() {
        QFETCH(bool, asfalto);
        QFETCH(QStringList, recorrido);
        // Values that every leave check accepts.
        f->linea("txtLong")->setText(QStringLiteral("100,0"));
        f->linea("txtAncho")->setText(QStringLiteral("7,0"));
        f->linea("txtNoLosas")->setText(QStringLiteral("2"));
        f->linea("txtAnchoLosas")->setText(QStringLiteral("3,5"));
        f->linea("txtLargoLosas")->setText(QStringLiteral("4,0"));
        if (asfalto)
            QTest::mouseClick(f->boton("obAsf"), Qt::LeftButton);
        f->entrar(f->linea("txtLocalidad"));
        // Starts on txtLocalidad and presses Return on whatever has focus until as many names are
        // collected as expected. Any extra step beyond the list is not checked.
        QStringList vistos{FixturaVentanas::nombreFoco()};
        while (vistos.size() < recorrido.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            vistos << FixturaVentanas::nombreFoco();
        }
        QCOMPARE(vistos, recorrido);
        QCOMPARE(f->mensajes(), 0);
    }

    void nombresAccesibles() {
        // The expected accessible names of some fields.
        const std::pair<const char*, const char*> esperados[] = {
            {"txtVLfp", "VL Horario Fuera de Punta"},
            {"txtVLpp", "VL Horario Punta"},
            {"txtBTBpp", "B y TB Horario Punta"},
            {"txtC3Efp", "C+2E Horario Fuera de Punta"},
            {"txtAncho", "Ancho Vía"},
            {"txtAnchoLosas", "Ancho Losas"},
            {"txtLong", "Longitud"},
            {"cbxNumPist", "Pistas"},
            {"txtLocalidad", "Localidad (si existe)"}};
        for (const auto& [n, nombre] : esperados)
            QCOMPARE(f->control<QWidget>(n)->accessibleName(), QString::fromUtf8(nombre));
        // No two fields of the window answer to the same name.
        QStringList nombres;
        // Every line edit and combo box in the main window must have an accessible name, and none
        // may repeat.
        for (QWidget* w : f->principal()->findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w))
                continue;
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            QVERIFY2(!nombres.contains(w->accessibleName()), qPrintable(w->accessibleName()));
            nombres << w->accessibleName();
        }
    }
};

TELPA_PRUEBA(TestEncuesta)
#include "TestEncuesta.moc"
