#include "FixturaVentanas.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "app/Module1.h"
#include "plan/PlanModelos.h"
#include "plan/gui/frmPlanInv.h"

#include <QAccessible>
#include <QCheckBox>
#include <QTreeView>

// "Guardar" in the main window, and the saved section in the plan window of its commune.
class TestGuardadoVentana : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;

    // A concrete section evaluated as the user does it.
    void evaluarTramo() {
        f->linea("txtNombreVia")->setText(QStringLiteral("AV. MATTA"));
        f->linea("txtTrInicio")->setText(QStringLiteral("SAN DIEGO"));
        f->linea("txtTrFin")->setText(QStringLiteral("SANTA ROSA"));
        f->linea("txtLong")->setText(QStringLiteral("120,0"));
        f->linea("txtAncho")->setText(QStringLiteral("7,0"));
        f->linea("txtGrFis")->setText(QStringLiteral("10"));
        f->linea("txtNoLosas")->setText(QStringLiteral("60"));
        f->linea("txtAnchoLosas")->setText(QStringLiteral("3,5"));
        f->linea("txtLargoLosas")->setText(QStringLiteral("4,0"));
        f->boton("cmdProces")->click();
        QVERIFY2(f->boton("cmdGuardar")->isEnabled(), qPrintable(f->falsa.mensajes.ultimoTexto()));
    }

    static int proyectos() {
        pruebas::Sql q;
        q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM InformacionTerreno)"
                              " + (SELECT COUNT(*) FROM InformacionProcesada)"
                              " + (SELECT COUNT(*) FROM ResultProcesam)"));
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void init() {
        f = std::make_unique<FixturaVentanas>();
        QVERIFY(f->activa());
    }
    void cleanup() { f.reset(); }

    // Saved, the form is reset; the project is listed in its commune's plan, can be ticked
    // into the programme and stored.
    void guardarYProgramar() {
        f->linea("txtLocalidad")->setText(QStringLiteral("VILLA ALEGRE"));
        const QString comuna = f->lista("cbxComuna")->currentText();
        evaluarTramo();
        const QString presupuesto = f->etiqueta("lblPresup")->text();
        const int mensajesAntes = f->mensajes();
        f->boton("cmdGuardar")->click();
        // Said on a line of the window, not in a message to acknowledge.
        QCOMPARE(f->mensajes(), mensajesAntes);
        QCOMPARE(proyectos(), 3);
        QCOMPARE(f->etiqueta("lblAviso")->text(), QStringLiteral("Proyecto N° 1 guardado"));
        // A screen reader hears the line itself.
        QAccessibleInterface* aviso =
            QAccessible::queryAccessibleInterface(f->etiqueta("lblAviso"));
        QVERIFY(aviso);
        QCOMPARE(aviso->text(QAccessible::Name), QStringLiteral("Proyecto N° 1 guardado"));
        QVERIFY(f->etiqueta("lblPresup")->text().isEmpty());
        QVERIFY(f->linea("txtNombreVia")->text().isEmpty());
        for (const char* n : {"cmdProces", "cmdGuardar", "cmdCancelar"})
            QVERIFY2(!f->boton(n)->isEnabled(), n);
        // The next section goes to the same commune and locality.
        QCOMPARE(f->linea("txtLocalidad")->text(), QStringLiteral("VILLA ALEGRE"));
        QCOMPARE(f->lista("cbxComuna")->currentText(), comuna);

        f->boton("obProgInv")->click();
        frmPlanInv* plan = f->plan();
        QVERIFY(plan->isVisible());
        auto* ficha = control<QTreeView>(plan, "lvwVisorProyecto");
        QCOMPARE(ficha->model()->rowCount(), 1);
        QCOMPARE(ficha->model()->index(0, plan::ModeloFicha::Calle).data().toString(),
                 QStringLiteral("AV. MATTA"));

        control<QPushButton>(plan, "obProgrComunal")->click();
        auto* programa = control<QTreeView>(plan, "lvwVisorSeleccion");
        QCOMPARE(programa->model()->rowCount(), 1);
        // "UF  1.234" on the main window, "1.234" in the list.
        QCOMPARE(QStringLiteral("UF  ") + programa->model()->index(0, 4).data().toString(),
                 presupuesto);
        QVERIFY(programa->model()->setData(programa->model()->index(0, 0), Qt::Checked,
                                           Qt::CheckStateRole));
        control<QPushButton>(plan, "cmdGuardar")->click();
        pruebas::Sql q;
        QVERIFY(q.exec(QStringLiteral("SELECT InclProgram FROM ResultProcesam")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // After a save (here with Alt+G, as the keyboard user does) the focus is where the next
    // section starts: "Nombre de la Vía", or "Inicio del Tramo" when the street repeats; no
    // field the reset hid holds it, so the next clicks ask nothing.
    void guardarYSeguir_data() {
        QTest::addColumn<bool>("asfalto");
        QTest::addColumn<bool>("repetir");
        QTest::addColumn<QString>("foco");
        QTest::addColumn<QString>("calle");
        QTest::addColumn<QString>("calzada");
        QTest::newRow("asfalto") << true << false << "txtNombreVia"
                                 << ""
                                 << "ÚNICA";
        QTest::newRow("hormigón") << false << false << "txtNombreVia"
                                  << ""
                                  << "ÚNICA";
        QTest::newRow("repetir calle") << true << true << "txtTrInicio"
                                       << "AV. MATTA"
                                       << "NORTE";
    }
    void guardarYSeguir() {
        QFETCH(bool, asfalto);
        QFETCH(bool, repetir);
        QFETCH(QString, foco);
        if (repetir)
            QTest::mouseClick(f->control<QCheckBox>("chkRepetirCalle"), Qt::LeftButton);
        f->elegir(f->lista("cbxCalzada"), QStringLiteral("NORTE"));
        if (asfalto) {
            f->linea("txtNombreVia")->setText(QStringLiteral("AV. MATTA"));
            f->linea("txtTrInicio")->setText(QStringLiteral("SAN DIEGO"));
            f->linea("txtTrFin")->setText(QStringLiteral("SANTA ROSA"));
            f->linea("txtLong")->setText(QStringLiteral("120,0"));
            f->linea("txtAncho")->setText(QStringLiteral("7,0"));
            QTest::mouseClick(f->boton("obAsf"), Qt::LeftButton);
            QVERIFY2(f->boton("cmdProces")->isEnabled(),
                     qPrintable(f->boton("cmdProces")->toolTip()));
            f->boton("cmdProces")->click();
        } else {
            evaluarTramo();
        }
        QVERIFY(f->boton("cmdGuardar")->isEnabled());
        // The last field of the form, as after typing the counts.
        f->entrar(f->lista("cbxLC"));
        const int mensajesAntes = f->mensajes();
        QTest::keyClick(f->principal(), Qt::Key_G, Qt::AltModifier);
        QTRY_COMPARE(proyectos(), 3);
        QTRY_COMPARE(FixturaVentanas::nombreFoco(), foco);
        QTEST(f->linea("txtNombreVia")->text(), "calle");
        QTEST(f->lista("cbxCalzada")->currentText(), "calzada");
        QCOMPARE(f->control<QCheckBox>("chkRepetirCalle")->isChecked(), repetir);

        // The reset shows concrete again; the next asphalt section is chosen and typed on
        // without a word about slabs.
        QTest::mouseClick(f->boton("obAsf"), Qt::LeftButton);
        QCOMPARE(FixturaVentanas::nombreFoco(), QStringLiteral("obAsf"));
        QTest::mouseClick(f->linea("txtTrFin"), Qt::LeftButton);
        QCOMPARE(FixturaVentanas::nombreFoco(), QStringLiteral("txtTrFin"));
        QCOMPARE(f->mensajes(), mensajesAntes);
    }

    // A save that fails stores nothing and keeps the form as it was, so it can be retried.
    void guardarFallido() {
        evaluarTramo();
        QVERIFY(pruebas::crearFalla(QStringLiteral("INSERT"), QStringLiteral("ResultProcesam"),
                                    QStringLiteral("disco lleno")));
        const QString presupuesto = f->etiqueta("lblPresup")->text();
        const int mensajesAntes = f->mensajes();
        f->boton("cmdGuardar")->click();
        QCOMPARE(f->mensajes(), mensajesAntes + 1);
        QVERIFY(f->falsa.mensajes.ultimoTexto().startsWith(QStringLiteral("No se guardó")));
        QCOMPARE(proyectos(), 0);
        QCOMPARE(f->etiqueta("lblPresup")->text(), presupuesto);
        QCOMPARE(f->linea("txtNombreVia")->text(), QStringLiteral("AV. MATTA"));
        QVERIFY(f->boton("cmdGuardar")->isEnabled());

        QVERIFY(pruebas::quitarFalla());
        f->boton("cmdGuardar")->click();
        QCOMPARE(proyectos(), 3);
        QVERIFY(!f->boton("cmdGuardar")->isEnabled());
    }
};

TELPA_PRUEBA(TestGuardadoVentana)
#include "TestGuardadoVentana.moc"
