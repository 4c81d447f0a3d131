/*
 * Checks what the desktop build adds to the windows. Each test builds its own FixturaVentanas,
 * drives it through actions and pick-lists, and reads the results back from named child widgets
 * found with control<T>. The "Acerca de" test triggers the action and inspects the dialog's label
 * and button box. The translation test installs Qt's translator on the running application and
 * takes it off again before returning. The scope test writes a preference file, hands it to the
 * windows, checks the cascade they run, and then rereads the file from disk to confirm that every
 * later choice was written out at once.
 */
#include "FixturaVentanas.h"
#include "RegistroPruebas.h"

#include "platform/gui/TraduccionQt.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

// What the installed application adds to the windows: its icon and "Acerca de", Qt's own texts
// in Spanish and the scope of the last run chosen again. The kept scope lives in a temporary
// file, never the user's.
class TestEscritorio : public QObject {
    Q_OBJECT

    static QString nombreAccesible(QWidget* w) {
        // Reads the Name that Qt's accessibility layer exposes for the widget, which is the text a
        // screen reader announces.
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    }

private slots:
    void iconoYAcercaDe() {
        FixturaVentanas f;
        const QList<QSize> tamanos = QApplication::windowIcon().availableSizes();
        // The application icon must offer at least the smallest and the largest of these sizes;
        // other sizes may be present as well.
        QVERIFY(tamanos.contains(QSize(16, 16)) && tamanos.contains(QSize(256, 256)));

        control<QAction>(f.principal(), "accionAcercaDe")->trigger();
        auto* dialogo = control<QDialog>(f.principal(), "dialogoAcercaDe");
        QVERIFY(dialogo->isVisible());
        const QStringList lineas = control<QLabel>(dialogo, "textoAcercaDe")->text().split('\n');
        // The first line must be the program name followed by a three-number version, such as
        // 1.4.0. The $ anchor fails the check if anything follows the version on that line.
        QVERIFY2(QRegularExpression(QStringLiteral("^TelpaVidu \\d+\\.\\d+\\.\\d+$"))
                     .match(lineas.first())
                     .hasMatch(),
                 qPrintable(lineas.first()));
        // The first button of the dialog's button box is taken as the accept button. Its Spanish
        // text shows that the dialog's own buttons are translated.
        QAbstractButton* aceptar = dialogo->findChild<QDialogButtonBox*>()->buttons().first();
        QCOMPARE(aceptar->text(), QStringLiteral("Aceptar"));
        aceptar->click();
        QVERIFY(!dialogo->isVisible());
    }

    void textosDeQtEnEspanol() {
        // A null result means no translator could be installed, and the check below treats that as
        // a failure.
        QTranslator* t = platform::instalarTraduccionQt(*QCoreApplication::instance());
        QVERIFY(t);
        QDialogButtonBox caja(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(caja.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QCOMPARE(caja.button(QDialogButtonBox::Ok)->text(), QStringLiteral("Aceptar"));
        // The translator is removed and deleted before returning, so it does not outlive this test
        // inside the shared application.
        QCoreApplication::removeTranslator(t);
        delete t;
    }

    void ambitoRecordado_data() {
        QTest::addColumn<QStringList>("guardado");
        QTest::addColumn<QStringList>("elegido");
        QTest::addColumn<QString>("codigo");
        const QStringList santaCruz{"Libertador General Bernardo O'Higgins", "Colchagua",
                                    "Santa Cruz"};
        // Every saved level still exists, so the same three names come back and the commune
        // resolves to this code.
        QTest::newRow("región, provincia y comuna") << santaCruz << santaCruz << "06310";
        // A name the database no longer holds ends the choice at the level above it.
        QTest::newRow("comuna que ya no existe")
            << QStringList{santaCruz.at(0), santaCruz.at(1), "Villa Inexistente"}
            << QStringList{santaCruz.at(0), santaCruz.at(1), "Chépica"} << "06302";
        // With the region unknown, nothing below it is kept either. The windows settle on their
        // default choice at every level, which the expected names and code describe.
        QTest::newRow("región que ya no existe")
            << QStringList{"Región Inexistente", "Colchagua", "Santa Cruz"}
            << QStringList{"Arica y Parinacota", "Arica", "Arica"} << "15101";
    }
    void ambitoRecordado() {
        QFETCH(QStringList, guardado);
        QTemporaryDir dir;
        QSettings preferencias(dir.filePath(QStringLiteral("TelpaVidu.conf")),
                               QSettings::IniFormat);
        // Writes the scope that a previous run would have left behind.
        scope::recordarAmbito(preferencias, {guardado.at(0), guardado.at(1), guardado.at(2)});

        FixturaVentanas f;
        // Given the settings, the windows select the saved scope through the same cascade that a
        // user's choices trigger.
        f.ventanas.recordarAmbito(preferencias);
        const scope::Ambito a = f.principal()->ambitoElegido();
        // Compared against the row's "elegido" column, in the order region, province, commune.
        QTEST((QStringList{a.region, a.provincia, a.comuna}), "elegido");
        QTEST(f.principal()->codigoComunaSeleccionada(), "codigo");
        // The cascade ran as for a user: the plan window shows the commune, the year is today's.
        QLabel* comuna = control<QLabel>(f.plan(), "lblComuna");
        QCOMPARE(comuna->text(), a.comuna);
        QCOMPARE(nombreAccesible(comuna), QStringLiteral("Comuna: ") + a.comuna);
        QCOMPARE(f.lista("cbxAno")->currentText(), QStringLiteral("2026"));

        // From then on the user's choice is kept, on disk at once.
        f.elegir(f.lista("cbxRegiones"), QStringLiteral("Magallanes y de la Antártica Chilena"));
        f.elegir(f.lista("cbxComuna"), QStringLiteral("Punta Arenas"));
        // A fresh QSettings on the same file reads what is on disk rather than preferencias's
        // in-memory state, which proves the choice was saved immediately.
        const QSettings leido(preferencias.fileName(), QSettings::IniFormat);
        // The province is whatever the cascade picked after the region changed, so it is taken
        // from the window rather than written out.
        QCOMPARE(scope::leerAmbito(leido),
                 (scope::Ambito{QStringLiteral("Magallanes y de la Antártica Chilena"),
                                f.principal()->ambitoElegido().provincia,
                                QStringLiteral("Punta Arenas")}));
        // The accessible name follows the newly chosen commune as well as the visible text.
        QCOMPARE(nombreAccesible(comuna), QStringLiteral("Comuna: Punta Arenas"));
    }
};

TELPA_PRUEBA(TestEscritorio)
#include "TestEscritorio.moc"
