#include "FixturaVentanas.h"
#include "RegistroPruebas.h"
#include "SalidaPruebas.h"

#include "app/AcercaDe.h"
#include "db/Consulta.h"
#include "db/Migraciones.h"
#include "evaluation/TablaIndicadores.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

// The three windows together: what start-up leaves on screen, the menus of the main window and
// every way of ending the application.
class TestCoordinador : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;

    QMenu* menu(const char* nombre) { return control<QMenu>(f->principal(), nombre); }
    QAction* accion(QMenu* m, const QString& texto) {
        for (QAction* a : m->actions())
            if (a->text() == texto)
                return a;
        qFatal("falta %s", qPrintable(texto));
    }

private slots:
    void init() {
        f = std::make_unique<FixturaVentanas>();
        QVERIFY(f->activa());
    }
    void cleanup() { f.reset(); }

    void alIniciar() {
        QVERIFY(f->principal()->isVisible());
        QVERIFY(!f->plan()->isVisible());
        QVERIFY(!f->costos()->isVisible());
        QCOMPARE(menu("menuArchivo")->title(), QStringLiteral("&Archivo"));
        QCOMPARE(menu("menuAyuda")->title(), QStringLiteral("A&yuda"));
        QCOMPARE(accion(menu("menuArchivo"), QStringLiteral("&Terminar"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(accion(menu("menuAyuda"), QStringLiteral("&Formularios Instructivos"))->shortcut(),
                 QKeySequence(Qt::Key_F1));
        // With its menu bar the window fits a 1366 x 768 laptop screen under a title bar and
        // a 48 px panel: 680 px of height at the default font.
        const QSize tamano = f->principal()->minimumSizeHint();
        QVERIFY2(tamano.width() <= 1366 && tamano.height() <= 680,
                 qPrintable(QStringLiteral("%1 x %2").arg(tamano.width()).arg(tamano.height())));
        QVERIFY(f->principal()->size().height() <= 680);
    }

    void ayudaDelMenu() {
        accion(menu("menuAyuda"), QStringLiteral("&Formularios Instructivos"))->trigger();
        QCOMPARE(f->falsa.escritorio.ayudasMostradas, 1);
    }

    // The source of the indicators under the results follows an import from the menu; a
    // refused file leaves it and the table as they were.
    void importarIndicadoresDelMenu() {
        QLabel* origen = f->etiqueta("lblOrigenIndicadores");
        QCOMPARE(origen->text(),
                 QStringLiteral("Indicadores ilustrativos: no usar en una postulación real"));
        const QString tabla = f->base.dir.filePath(QStringLiteral("oficial.csv"));
        QString error;
        QVERIFY2(evaluation::exportarIndicadores(pruebas::salida(tabla), f->base.bd(), &error),
                 qPrintable(error));
        const QString incompleta = f->base.dir.filePath(QStringLiteral("incompleta.csv"));
        QFile archivo(incompleta);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.write("NomPolitica;idCasoTipico;BNA;BC;TIR\nBÁSICA;11101;1;1;\n");
        archivo.close();

        f->falsa.escritorio.elegidos = {incompleta, tabla};
        QAction* importar =
            accion(menu("menuArchivo"), QStringLiteral("Importar tabla de i&ndicadores…"));
        importar->trigger();
        QCOMPARE(f->falsa.mensajes.mostrados.last().tipo, platform::MensajeMostrado::Tipo::Error);
        QVERIFY2(f->falsa.mensajes.ultimoTexto().contains(
                     QStringLiteral("falta el caso tipo 1110 con la política INTERMEDIA")),
                 qPrintable(f->falsa.mensajes.ultimoTexto()));
        QVERIFY(origen->text().startsWith(QStringLiteral("Indicadores ilustrativos")));

        // The shipped table exported and imported back is still the illustrative one.
        importar->trigger();
        QCOMPARE(origen->text(),
                 QStringLiteral("Indicadores ilustrativos: no usar en una postulación real"));
        QVERIFY2(f->falsa.mensajes.ultimoTexto().contains(QStringLiteral("468 filas")),
                 qPrintable(f->falsa.mensajes.ultimoTexto()));

        // Another table is taken only with its source: cancelling the question changes
        // nothing, and the source given is what the line shows.
        const QString otra = f->base.dir.filePath(QStringLiteral("resolucion.csv"));
        QFile archivoOtra(otra);
        QVERIFY(archivoOtra.open(QIODevice::WriteOnly));
        QFile exportada(tabla);
        QVERIFY(exportada.open(QIODevice::ReadOnly));
        QByteArray contenido = exportada.readAll();
        const qsizetype fin = contenido.indexOf("\r\n", contenido.indexOf("\r\n") + 2);
        contenido.insert(contenido.lastIndexOf(';', contenido.lastIndexOf(';', fin - 1) - 1), "1");
        archivoOtra.write(contenido);
        archivoOtra.close();
        f->falsa.escritorio.elegidos = {otra, otra};
        f->falsa.mensajes.responder(std::optional<QString>());
        importar->trigger();
        QCOMPARE(f->falsa.mensajes.mostrados.last().tipo, platform::MensajeMostrado::Tipo::Texto);
        QVERIFY(origen->text().startsWith(QStringLiteral("Indicadores ilustrativos")));
        f->falsa.mensajes.responder(
            std::optional<QString>(QStringLiteral("Resolución Exenta N° 12 de 2026")));
        importar->trigger();
        QCOMPARE(origen->text(), QStringLiteral("Indicadores: Resolución Exenta N° 12 de 2026 "
                                                "(importada el 12-12-2026, archivo "
                                                "resolucion.csv)"));
        // "Acerca de" says the same, with the file and its schema.
        const QStringList acercaDe = app::lineasAcercaDe(f->base.bd());
        QVERIFY(acercaDe.contains(origen->text()));
        QVERIFY(
            acercaDe.contains(QStringLiteral("Base de datos: ") +
                              (pruebas::probarPostgres()
                                   ? QStringLiteral("base «%1» en el servidor %2:%3 (usuario «%4»)")
                                         .arg(f->base.servidor->nombre, QUrl(f->base.ruta).host())
                                         .arg(QUrl(f->base.ruta).port())
                                         .arg(QUrl(f->base.ruta).userName())
                                   : f->base.ruta)));
        QVERIFY2(acercaDe.at(2).contains(pruebas::probarPostgres()
                                             ? QStringLiteral(", PostgreSQL 1")
                                             : QStringLiteral(", SQLite 3")),
                 qPrintable(acercaDe.at(2)));
        QVERIFY(
            acercaDe.contains(QStringLiteral("Versión del esquema: %1").arg(db::kVersionEsquema)));
    }

    // Replacing the case data from the menu keeps the region, province and commune chosen, in
    // the main window and in the plan window: the next section goes where the user expects.
    void recargaConservaElAmbito_data() {
        QTest::addColumn<bool>("restaurar");
        QTest::newRow("importar indicadores") << false;
        // Only a file is restored from the menu.
        if (!pruebas::probarPostgres())
            QTest::newRow("restaurar") << true;
    }
    void recargaConservaElAmbito() {
        QFETCH(bool, restaurar);
        const QString archivo = f->base.dir.filePath(restaurar ? QStringLiteral("copia.sqlite")
                                                               : QStringLiteral("tabla.csv"));
        QString error;
        if (restaurar) {
            f->falsa.escritorio.elegidos = {archivo};
            accion(menu("menuArchivo"), QStringLiteral("&Respaldar base de datos…"))->trigger();
        } else {
            QVERIFY2(
                evaluation::exportarIndicadores(pruebas::salida(archivo), f->base.bd(), &error),
                qPrintable(error));
        }
        const scope::Ambito elegido{QStringLiteral("Aysén del General Carlos Ibáñez del Campo"),
                                    QStringLiteral("Coyhaique"), QStringLiteral("Lago Verde")};
        f->elegir(f->lista("cbxRegiones"), elegido.region);
        f->elegir(f->lista("cbxProvincia"), elegido.provincia);
        f->elegir(f->lista("cbxComuna"), elegido.comuna);
        const QString codigo = f->principal()->codigoComunaSeleccionada();
        QCOMPARE(codigo, QStringLiteral("11102"));

        f->falsa.escritorio.elegidos = {archivo};
        f->falsa.mensajes.responder(true);
        accion(menu("menuArchivo"), restaurar ? QStringLiteral("Re&staurar base de datos…")
                                              : QStringLiteral("Importar tabla de i&ndicadores…"))
            ->trigger();
        QCOMPARE(f->falsa.mensajes.mostrados.last().tipo,
                 platform::MensajeMostrado::Tipo::Informacion);
        QCOMPARE(f->principal()->ambitoElegido(), elegido);
        QCOMPARE(f->principal()->codigoComunaSeleccionada(), codigo);
        QCOMPARE(control<QLabel>(f->plan(), "lblComuna")->text(), elegido.comuna);
        QVERIFY(!f->falsa.mensajes.ultimoTexto().contains(QStringLiteral("no está")));
    }

    // A restore from the menu brings the lists of the backed-up database back.
    void respaldarYRestaurarDelMenu() {
        if (pruebas::probarPostgres())
            QSKIP("copies of a database file");
        const QString copia = f->base.dir.filePath(QStringLiteral("copia.sqlite"));
        f->falsa.escritorio.elegidos = {copia};
        accion(menu("menuArchivo"), QStringLiteral("&Respaldar base de datos…"))->trigger();
        QVERIFY2(QFile::exists(copia), qPrintable(f->falsa.mensajes.ultimoTexto()));

        QComboBox* regiones = f->lista("cbxRegiones");
        const QString primera = regiones->itemText(0);
        QString error;
        QVERIFY2(db::ejecutar(f->base.bd(),
                              QStringLiteral("UPDATE Regiones SET NombreRegion = 'CAMBIADA'"
                                             " WHERE NombreRegion = ?"),
                              {primera}, &error),
                 qPrintable(error));
        f->falsa.escritorio.elegidos = {copia};
        f->falsa.mensajes.responder(true);
        accion(menu("menuArchivo"), QStringLiteral("Re&staurar base de datos…"))->trigger();
        QVERIFY2(f->falsa.mensajes.ultimoTexto().startsWith(QStringLiteral("Base de datos "
                                                                           "restaurada")),
                 qPrintable(f->falsa.mensajes.ultimoTexto()));
        QCOMPARE(regiones->itemText(0), primera);
        QCOMPARE(regiones->currentText(), primera);
    }

    // "Comprobar base de datos…" reads the open database whole and says it is sound (a
    // server's storage is the server's to check).
    void comprobarDelMenu() {
        accion(menu("menuArchivo"), QStringLiteral("Com&probar base de datos…"))->trigger();
        const QString texto = f->falsa.mensajes.ultimoTexto();
        QVERIFY2(texto.contains(pruebas::probarPostgres() ? QStringLiteral("el propio servidor")
                                                          : QStringLiteral("está sano")),
                 qPrintable(texto));
    }

    // Alt+A opens "Archivo" from any control, even a pick-list that searches typed letters.
    void menuConTeclado() {
        QComboBox* regiones = f->lista("cbxRegiones");
        const QString region = regiones->currentText();
        regiones->setFocus(Qt::TabFocusReason);
        QTest::keyClick(regiones, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), menu("menuArchivo"));
        QCOMPARE(regiones->currentText(), region);
        QTest::keyClick(menu("menuArchivo"), Qt::Key_Escape);
    }

    // Each way out ends the application's event loop with status 0.
    void terminar_data() {
        QTest::addColumn<QString>("como");
        QTest::newRow("Ctrl+Q") << "teclas";
        QTest::newRow("selector Terminar") << "selector";
        QTest::newRow("cierre de la ventana") << "cierre";
    }
    void terminar() {
        QFETCH(QString, como);
        QTimer::singleShot(0, f->principal(), [this, como] {
            if (como == QLatin1String("teclas"))
                QTest::keyClick(f->lista("cbxComuna"), Qt::Key_Q, Qt::ControlModifier);
            else if (como == QLatin1String("selector"))
                f->boton("obSalir")->click();
            else
                f->principal()->close();
        });
        // Should nothing end the loop, the guard does, with another status.
        QTimer guardia;
        guardia.setSingleShot(true);
        connect(&guardia, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guardia.start(5000);
        QCOMPARE(QApplication::exec(), 0);
    }
};

TELPA_PRUEBA(TestCoordinador)
#include "TestCoordinador.moc"
