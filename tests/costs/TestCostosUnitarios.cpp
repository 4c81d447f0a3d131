#include "FixturaVentanas.h"
#include "RegistroPruebas.h"

#include "app/Module1.h"
#include "costs/CostosUnitarios.h"

#include "db/Consulta.h"

#include <memory>

namespace {

const char* const kCampos[] = {"txtSellJuGri", "txtReeParLos", "txtRepavHcv", "txtSellSup",
                               "txtRecap",     "txtBacheProf", "txtRepavAsf"};

// Stored rows of a key, each as its seven costs in the editor's field order.
QList<QList<double>> filas(const QString& clave) {
    db::Consulta q(
        Module1::conexion(),
        QStringLiteral("SELECT SellJuGr, ReemParLos, RehabHCV, SellAsf, Recapado,"
                       " Bacheo, RehabAsf FROM CostosUnitarios WHERE idCodigoLocal = ?"));
    QList<QList<double>> r;
    if (q.ejecutar({clave}))
        while (q.siguiente()) {
            QList<double> f;
            for (int i = 0; i < 7; ++i)
                f << q.valor(i).toDouble();
            r << f;
        }
    return r;
}

} // namespace

class TestCostosUnitarios : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;
    frmCostosUnitarios* editor = nullptr;

    QLineEdit* campo(const char* nombre) { return control<QLineEdit>(editor, nombre); }
    QPushButton* boton(const char* nombre) { return control<QPushButton>(editor, nombre); }
    QComboBox* listaEditor(const char* nombre) { return control<QComboBox>(editor, nombre); }

    // Types into a cost field as a user does (entering it selects its text), then leaves it.
    void escribir(const char* nombre, const QString& texto) {
        QLineEdit* c = campo(nombre);
        c->setFocus(Qt::TabFocusReason);
        c->selectAll();
        QTest::keyClicks(c, texto);
        boton("cmdTerminar")->setFocus(Qt::TabFocusReason);
    }

    void escribirTodos(const QStringList& textos) {
        for (int i = 0; i < 7; ++i)
            escribir(kCampos[i], textos.at(i));
    }

    void abrirEditor() {
        f->boton("Option3")->click();
        QVERIFY(editor->isVisible());
        QApplication::setActiveWindow(editor);
        QVERIFY(QTest::qWaitForWindowActive(editor));
    }

private slots:
    void init() {
        f = std::make_unique<FixturaVentanas>();
        editor = f->costos();
        f->elegir(f->lista("cbxRegiones"),
                  QStringLiteral("Aysén del General Carlos Ibáñez del Campo"));
        abrirEditor();
    }
    void cleanup() { f.reset(); }

    void guardaLaClaveDelNivel_data() {
        QTest::addColumn<QString>("opcion");
        QTest::addColumn<QString>("clave");
        QTest::newRow("regional") << "obRegion"
                                  << "11000";
        QTest::newRow("provincial") << "obProvincia"
                                    << "11100";
        QTest::newRow("comunal") << "obComuna"
                                 << "11101";
    }
    void guardaLaClaveDelNivel() {
        QFETCH(QString, opcion);
        QFETCH(QString, clave);
        boton(qPrintable(opcion))->click();
        escribirTodos({"0,2", "2,4", "3,2", "0,3", "0,9", "1,2", "2201,5"});
        QVERIFY(boton("cmdGuardar")->isEnabled());
        QVERIFY(f->falsa.mensajes.mostrados.isEmpty());
        boton("cmdGuardar")->click();

        QCOMPARE(filas(clave), (QList<QList<double>>{{0.2, 2.4, 3.2, 0.3, 0.9, 1.2, 2201.5}}));
        QVERIFY(f->falsa.mensajes.mostrados.isEmpty());
        for (const char* n : kCampos)
            QCOMPARE(campo(n)->text(), QStringLiteral("0,0"));
        QVERIFY(!boton("cmdGuardar")->isEnabled());
    }

    void elegirComunaNoCambiaElNivel() {
        f->elegir(listaEditor("cbxComuna"), QStringLiteral("Lago Verde"));
        QVERIFY(boton("obRegion")->isChecked());
        escribirTodos({"1", "1", "1", "1", "1", "1", "1"});
        boton("cmdGuardar")->click();
        QCOMPARE(filas(QStringLiteral("11000")).size(), 1);
        QVERIFY(filas(QStringLiteral("11102")).isEmpty());
    }

    void confirmacionDeReemplazo() {
        boton("obComuna")->click();
        escribirTodos({"0,2", "2,4", "3,2", "0,3", "0,9", "1,2", "12"});
        boton("cmdGuardar")->click();
        QVERIFY(f->falsa.mensajes.mostrados.isEmpty());

        // No: the stored row stays, the fields are cleared and the save is disabled.
        escribirTodos({"9", "9", "9", "9", "9", "9", "9"});
        f->falsa.mensajes.responder(false);
        boton("cmdGuardar")->click();
        QCOMPARE(f->falsa.mensajes.mostrados.size(), 1);
        const platform::MensajeMostrado pregunta = f->falsa.mensajes.mostrados.first();
        QCOMPARE(pregunta.tipo, platform::MensajeMostrado::Tipo::Pregunta);
        QCOMPARE(pregunta.titulo, QStringLiteral("Información"));
        // Lines joined by a carriage return alone.
        QCOMPARE(pregunta.texto, QStringLiteral("Existe registro Comunal: \r"
                                                "Sello juntas y grietas (UF/ml)= 0,2\r"
                                                "Reeplazo de losas (UF/m2)= 2,4\r"
                                                "Repavimentación HCV (UF/m2)= 3,2\r"
                                                "Sello superficial Asf (UF/m2)= 0,3\r"
                                                "Recapado asfáltico (UF/m2)= 0,9\r"
                                                "Bacheo profundo (UF/m2)= 1,2\r"
                                                "Repavimentacón Asf (UF/m2)= 12\r"
                                                "¿Desea reemplazar valores?"));
        QCOMPARE(filas(QStringLiteral("11101")),
                 (QList<QList<double>>{{0.2, 2.4, 3.2, 0.3, 0.9, 1.2, 12}}));
        for (const char* n : kCampos)
            QCOMPARE(campo(n)->text(), QStringLiteral("0,0"));
        QVERIFY(!boton("cmdGuardar")->isEnabled());

        // Yes: the one row of the key is replaced.
        escribirTodos({"9", "9", "9", "9", "9", "9", "9"});
        f->falsa.mensajes.responder(true);
        boton("cmdGuardar")->click();
        QCOMPARE(filas(QStringLiteral("11101")), (QList<QList<double>>{{9, 9, 9, 9, 9, 9, 9}}));
    }

    void costoCeroSeAvisaSinRetenerElFoco() {
        escribir("txtSellJuGri", QStringLiteral("1"));
        QLineEdit* recap = campo("txtRecap");
        recap->setFocus(Qt::TabFocusReason);
        boton("cmdTerminar")->setFocus(Qt::TabFocusReason);
        QVERIFY(!recap->hasFocus());
        QCOMPARE(f->falsa.mensajes.ultimoTexto(),
                 QStringLiteral("Debe ingresar costo de la acción de mantenimiento"));
        QCOMPARE(f->falsa.mensajes.mostrados.last().titulo, QStringLiteral("TelpaVidu"));
        // A plain notice: no icon.
        QCOMPARE(f->falsa.mensajes.mostrados.last().tipo, platform::MensajeMostrado::Tipo::Aviso);
        QVERIFY(!boton("cmdGuardar")->isEnabled());
        escribirTodos({"1", "1", "1", "1", "1", "1", "1"});
        QVERIFY(boton("cmdGuardar")->isEnabled());
        escribir("txtBacheProf", QStringLiteral("0"));
        QVERIFY(!boton("cmdGuardar")->isEnabled());
    }

    void segundoDecimalReemplazaAlPrimero() {
        escribir("txtSellSup", QStringLiteral("0,35"));
        QCOMPARE(campo("txtSellSup")->text(), QStringLiteral("0,5"));
    }

    void volverYRegresar() {
        boton("obComuna")->click();
        escribirTodos({"1", "2", "3", "4", "5", "6", "7"});
        QVERIFY(boton("cmdGuardar")->isEnabled());
        boton("cmdTerminar")->click();
        QVERIFY(!editor->isVisible());
        QVERIFY(f->principal()->isVisible());
        abrirEditor();
        QCOMPARE(campo("txtRepavAsf")->text(), QStringLiteral("7,0"));
        QVERIFY(boton("obRegion")->isChecked());
        QVERIFY(!boton("cmdGuardar")->isEnabled());
    }

    // The pressed level's list is highlighted, the other two white with dark blue text; no
    // list is ever disabled, the locked region list included.
    void resaltadoDelNivel_data() {
        QTest::addColumn<QString>("opcion");
        QTest::addColumn<int>("resaltada");
        QTest::newRow("regional") << "obRegion" << 0;
        QTest::newRow("provincial") << "obProvincia" << 1;
        QTest::newRow("comunal") << "obComuna" << 2;
    }
    void resaltadoDelNivel() {
        QFETCH(QString, opcion);
        QFETCH(int, resaltada);
        boton(qPrintable(opcion))->click();
        const QColor azul(0, 0, 128);
        const QColor resalte = editor->palette().color(QPalette::Highlight);
        const char* listas[] = {"cbxRegiones", "cbxProvincia", "cbxComuna"};
        for (int i = 0; i < 3; ++i) {
            const QComboBox* c = listaEditor(listas[i]);
            QVERIFY2(c->isEnabled(), listas[i]);
            const QPalette p = c->palette();
            QCOMPARE(p.color(QPalette::Button), i == resaltada ? resalte : QColor(Qt::white));
            QCOMPARE(p.color(QPalette::ButtonText), i == resaltada ? QColor(Qt::white) : azul);
        }
        QCOMPARE(editor->palette().color(QPalette::WindowText), azul);
    }

    // The user cannot change the region here; the main window's cascade still moves it.
    void regionBloqueada() {
        QComboBox* regiones = listaEditor("cbxRegiones");
        const QString antes = regiones->currentText();
        regiones->setFocus(Qt::TabFocusReason);
        QTest::keyClick(regiones, Qt::Key_Down);
        QTest::keyClick(regiones, Qt::Key_End);
        QCOMPARE(regiones->currentText(), antes);
        QTest::keyClick(regiones, Qt::Key_Tab);
        QVERIFY(!regiones->hasFocus());

        boton("cmdTerminar")->click();
        const QString otra = QStringLiteral("Arica y Parinacota");
        f->elegir(f->lista("cbxRegiones"), otra);
        QCOMPARE(regiones->currentText(), otra);
        abrirEditor();
        QTest::keyClick(regiones, Qt::Key_Down);
        QCOMPARE(regiones->currentText(), otra);
    }

    void claveInexistenteNoGuardaNada() {
        boton("obComuna")->click();
        QString error;
        QVERIFY2(db::ejecutar(Module1::conexion(),
                              QStringLiteral("DELETE FROM Comunas WHERE idOficial = '11101'"), {},
                              &error),
                 qPrintable(error));
        escribirTodos({"1", "1", "1", "1", "1", "1", "1"});
        boton("cmdGuardar")->click();
        QVERIFY(f->falsa.mensajes.ultimoTexto().contains(QStringLiteral("Coyhaique")));
        db::Consulta q(Module1::conexion(), QStringLiteral("SELECT count(*) FROM CostosUnitarios"));
        QVERIFY(q.ejecutar() && q.siguiente());
        QCOMPARE(q.valor(0).toInt(), 1);
        QCOMPARE(campo("txtSellSup")->text(), QStringLiteral("1,0"));
    }
};

TELPA_PRUEBA(TestCostosUnitarios)
#include "TestCostosUnitarios.moc"
