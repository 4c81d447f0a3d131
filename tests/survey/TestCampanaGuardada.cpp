/*
 * Checks that a campaign stored by campana::evaluarCampana, by the evaluar command or by the
 * import window lands in the database as the form's Evaluar and Guardar would store it, and that a
 * failing output, database or file stores nothing. Each test gets a fresh FixturaVentanas from
 * init, with its own database, fake clock, fake file dialog and message box. filasGuardadas reads
 * back every stored project without its number, so stores made in different ways compare as text.
 * Helpers write the campaign file, drive the form, run the command on Module1's connection and
 * build a second campaign over one already stored, for duplicate handling from the command and the
 * report.
 */
#include "CamposCsv.h"
#include "DosUsuarios.h"
#include "FixturaVentanas.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "app/Module1.h"
#include "app/Ordenes.h"
#include "db/BaseDatos.h"
#include "db/Respaldo.h"
#include "evaluation/ColumnasEncuesta.h"
#include "plan/gui/frmPlanInv.h"
#include "survey/Campana.h"
#include "survey/gui/ImportarCampana.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QTableWidget>
#include <QThread>
#include <QTreeView>

#include <atomic>
#include <future>
#include <thread>

namespace {

// One concrete and one asphalt section of Arica, the commune selected at start-up, under a
// header of the survey columns in table order.
const QByteArray kCampana =
    evaluation::nombresColumnasEncuesta().join(QLatin1Char(';')).toUtf8() + "\n" +
    "15101;;AV. MATTA;ÚNICA;SAN DIEGO;SANTA ROSA;120,0;7,0;2;HORMIGÓN;REGULAR;10;2;2;3,5;4,0;"
    "REGULAR;0;0;0;5,1 a 10 mm;3 Medianamente Rugoso;1.200;30;12;6;1.500;40;15;8;Si\n"
    "15101;;AV. MATTA;NORTE;SANTA ROSA;VICUÑA MACKENNA;250,5;10,5;3;ASFALTO;REGULAR;0;0;0;0,0;0,0;"
    "REGULAR;10;5;0;10,1 a 25 mm;4 Rugosidad Alta;300;10;5;2;450;20;8;4;No\n";

// Every stored row of the three tables, without the project number, one text per project.
QStringList filasGuardadas() {
    QStringList r;
    pruebas::Sql q;
    // The three tables are joined per project, so a project yields one text only if it has a row
    // in each; every idProyecto column is left out so the comparison does not rest on project
    // numbers, and the values are joined with |.
    q.exec(QStringLiteral("SELECT * FROM InformacionTerreno t"
                          " JOIN InformacionProcesada p ON p.idProyecto = t.idProyecto"
                          " JOIN ResultProcesam r ON r.idProyecto = t.idProyecto"
                          " ORDER BY t.idProyecto"));
    while (q.next()) {
        QStringList valores;
        for (int i = 0; i < q.record().count(); ++i)
            if (q.record().fieldName(i) != QLatin1String("idProyecto"))
                valores << q.value(i).toString();
        r << valores.join(QLatin1Char('|'));
    }
    return r;
}

// SHA-1 of the file's bytes, or an empty array when it cannot be opened; equal hashes before and
// after show the file was left byte for byte.
QByteArray huella(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1)
               : QByteArray();
}

// A device that takes nothing: a full disk, or a reader that went away.
class DispositivoLleno : public QIODevice {
public:
    // Opened for writing at once so a QTextStream accepts it; every write then fails with -1,
    // which the stream meets when it flushes.
    DispositivoLleno() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

class TestCampanaGuardada : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;

    // Runs the command with the fixture's fake clock on the application's connection, writing its
    // output and error streams into the given strings.
    int correr(const campana::Opciones& o, QString* salida, QString* errores) {
        QTextStream out(salida), err(errores);
        return campana::evaluarCampana(o, f->falsa.reloj, out, err, Module1::conexion());
    }

    QString escribirArchivo(const QByteArray& contenido) {
        // Always writes campana.csv in the fixture's folder, replacing an earlier one;
        // salidaQueEsUnaEntrada names that same file as an output.
        const QString ruta = f->base.dir.filePath(QStringLiteral("campana.csv"));
        QFile a(ruta);
        a.open(QIODevice::WriteOnly);
        a.write(contenido);
        return ruta;
    }

    // The same two sections entered, evaluated and saved in the window.
    void guardarEnLaVentana() {
        const auto texto = [&](const char* n, const char* t) {
            f->linea(n)->setText(QString::fromUtf8(t));
        };
        // These values are the first, concrete line of kCampana as typed in the form.
        texto("txtNombreVia", "AV. MATTA");
        texto("txtTrInicio", "SAN DIEGO");
        texto("txtTrFin", "SANTA ROSA");
        texto("txtLong", "120,0");
        texto("txtAncho", "7,0");
        texto("txtGrFis", "10");
        texto("txtRL", "2");
        texto("txtNoLosas", "2");
        texto("txtAnchoLosas", "3,5");
        texto("txtLargoLosas", "4,0");
        for (auto [n, t] : {std::pair{"txtVLfp", "1.200"},
                            {"txtBTBfp", "30"},
                            {"txtC2Efp", "12"},
                            {"txtC3Efp", "6"},
                            {"txtVLpp", "1.500"},
                            {"txtBTBpp", "40"},
                            {"txtC2Epp", "15"},
                            {"txtC3Epp", "8"}})
            texto(n, t);
        f->boton("cmdProces")->click();
        // When Guardar is not enabled, the form's last message is printed with the failure.
        QVERIFY2(f->boton("cmdGuardar")->isEnabled(), qPrintable(f->falsa.mensajes.ultimoTexto()));
        f->boton("cmdGuardar")->click();

        // Second section: the asphalt line of kCampana, chosen from the lists where the form
        // offers them.
        texto("txtNombreVia", "AV. MATTA");
        f->elegir(f->lista("cbxCalzada"), QStringLiteral("NORTE"));
        texto("txtTrInicio", "SANTA ROSA");
        texto("txtTrFin", "VICUÑA MACKENNA");
        texto("txtLong", "250,5");
        texto("txtAncho", "10,5");
        f->elegir(f->lista("cbxNumPist"), QStringLiteral("3"));
        f->boton("obAsf")->click();
        f->elegir(f->lista("cbxBaches"), QStringLiteral("10"));
        f->elegir(f->lista("cbxGrietas"), QStringLiteral("5"));
        f->elegir(f->lista("cbxAhuell"), QStringLiteral("10,1 a 25 mm"));
        f->elegir(f->lista("cbxRugosidad"), QStringLiteral("4 Rugosidad Alta"));
        f->elegir(f->lista("cbxLC"), QStringLiteral("No"));
        for (auto [n, t] : {std::pair{"txtVLfp", "300"},
                            {"txtBTBfp", "10"},
                            {"txtC2Efp", "5"},
                            {"txtC3Efp", "2"},
                            {"txtVLpp", "450"},
                            {"txtBTBpp", "20"},
                            {"txtC2Epp", "8"},
                            {"txtC3Epp", "4"}})
            texto(n, t);
        f->boton("cmdProces")->click();
        QVERIFY2(f->boton("cmdGuardar")->isEnabled(), qPrintable(f->falsa.mensajes.ultimoTexto()));
        f->boton("cmdGuardar")->click();
    }

private slots:
    void init() {
        // A new fixture for each test, dropped in cleanup, so rows stored by one test do not reach
        // the next; activa must hold or the test stops.
        f = std::make_unique<FixturaVentanas>();
        QVERIFY(f->activa());
    }
    void cleanup() { f.reset(); }

    // The command stores exactly what "Guardar" stores after "Evaluar" on the same inputs: put
    // in place of the sections the window saved, every stored value stays, numbers included;
    // and the plan window lists the stored sections.
    void mismosNumerosQueLaVentana() {
        guardarEnLaVentana();
        const QStringList ventana = filasGuardadas();
        QCOMPARE(ventana.size(), 2);

        QString salida, errores;
        // The window already stored these two sections, so the command is told to replace them;
        // replacing keeps the project count at two, and the stored values must then match the
        // window's exactly.
        QCOMPARE(correr({escribirArchivo(kCampana), {}, true, QStringLiteral("reemplazar")},
                        &salida, &errores),
                 0);
        QCOMPARE(filasGuardadas(), ventana);

        const QStringList lineas = salida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lineas.size(), 3);
        const QStringList cabecera = pruebas::camposCsv(lineas.at(0));
        QCOMPARE(cabecera.first(), QStringLiteral("linea"));
        QCOMPARE(cabecera.last(), QStringLiteral("idProyecto"));
        const QStringList asfalto = pruebas::camposCsv(lineas.at(2));
        QCOMPARE(asfalto.first(), QStringLiteral("3"));
        QCOMPARE(asfalto.last(), QStringLiteral("2"));
        // In this data C3 is filled only for the asphalt section, with 2,5, and left empty for the
        // concrete one.
        QCOMPARE(asfalto.at(cabecera.indexOf(QStringLiteral("C3"))), QStringLiteral("2,5"));
        QCOMPARE(pruebas::camposCsv(lineas.at(1)).at(cabecera.indexOf(QStringLiteral("C3"))),
                 QString());

        f->boton("obProgInv")->click();
        auto* ficha = control<QTreeView>(f->plan(), "lvwVisorProyecto");
        QCOMPARE(ficha->model()->rowCount(), 2);
    }

    void sinGuardarNoEscribeNada() {
        QString salida, errores;
        const QString destino = f->base.dir.filePath(QStringLiteral("resultados.csv"));
        // With an output file and without storing, results go only to the file: a header and two
        // lines make three newlines, standard output stays empty and nothing is stored.
        QCOMPARE(correr({escribirArchivo(kCampana), destino, false}, &salida, &errores), 0);
        QVERIFY(salida.isEmpty());
        QFile archivo(destino);
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        QCOMPARE(archivo.readAll().count('\n'), 3);
        QVERIFY(filasGuardadas().isEmpty());
    }

    // An output naming the database, one of its working files or the campaign is refused
    // before anything is opened: the database file stays as it was, byte for byte.
    void salidaQueEsUnaEntrada_data() {
        QTest::addColumn<QString>("salida");
        QTest::addColumn<QString>("motivo");
        // Only a file database has files of its own to overwrite.
        if (!pruebas::probarPostgres()) {
            QTest::newRow("la base") << "CasosTipicos.sqlite"
                                     << "base de datos de casos";
            QTest::newRow("su registro -wal") << "CasosTipicos.sqlite-wal"
                                              << "archivo de trabajo";
        }
        QTest::newRow("la campaña") << "campana.csv"
                                    << "que se está leyendo";
    }
    void salidaQueEsUnaEntrada() {
        QFETCH(QString, salida);
        QFETCH(QString, motivo);
        const QString campana = escribirArchivo(kCampana);
        const QByteArray antes = huella(f->base.ruta);
        // The arguments are parsed as a command line gives them, and analizar must accept them, so
        // the refusal comes from running the order, not from parsing.
        const app::Llamada llamada =
            app::analizar({QStringLiteral("evaluar"), campana, QStringLiteral("--guardar"),
                           QStringLiteral("--salida"), f->base.dir.filePath(salida)});
        QVERIFY2(llamada.error.isEmpty(), qPrintable(llamada.error));
        QString out, err;
        QTextStream so(&out), se(&err);
        // Refused with kSalidaNoPuede: the database and the campaign keep their SHA-1 and no row
        // is stored.
        QCOMPARE(app::ejecutarOrden(llamada, f->base.ruta, f->falsa.reloj, so, se),
                 int(app::kSalidaNoPuede));
        QVERIFY2(err.contains(motivo), qPrintable(err));
        QCOMPARE(huella(f->base.ruta), antes);
        QCOMPARE(huella(campana), QCryptographicHash::hash(kCampana, QCryptographicHash::Sha1));
        QVERIFY(filasGuardadas().isEmpty());
    }

    // A results file or standard output that cannot take the results leaves the store
    // uncommitted: all or nothing, output included.
    void salidaQueFallaNoGuarda_data() {
        QTest::addColumn<QString>("salida");
        QTest::newRow("disco lleno") << "/dev/full";
        QTest::newRow("carpeta inexistente") << "no/existe/resultados.csv";
        // An empty output means standard output, which here is the DispositivoLleno stream.
        QTest::newRow("salida estándar cerrada") << "";
    }
    void salidaQueFallaNoGuarda() {
        QFETCH(QString, salida);
        // Skipped where the system has no /dev/full.
        if (salida.startsWith(QLatin1String("/dev/")) && !QFile::exists(salida))
            QSKIP("sin /dev/full");
        // Relative paths are placed in the fixture's folder; absolute paths and the empty output
        // are left as given.
        if (!salida.isEmpty() && !salida.startsWith(QLatin1Char('/')))
            salida = f->base.dir.filePath(salida);
        DispositivoLleno lleno;
        QTextStream out(&lleno);
        QString errores;
        QTextStream err(&errores);
        // Storing is asked for, yet a failed output ends with 2 and "No se guardó nada", with no
        // rows in the database.
        QCOMPARE(campana::evaluarCampana({escribirArchivo(kCampana), salida, true}, f->falsa.reloj,
                                         out, err, Module1::conexion()),
                 2);
        QVERIFY2(errores.contains(QStringLiteral("No se guardó nada")), qPrintable(errores));
        QVERIFY(filasGuardadas().isEmpty());
    }

    // The database refusing the last rows, written only when the campaign is complete, stores
    // none of it and leaves no results file.
    void baseQueFallaNoGuarda() {
        // Makes INSERT into ResultProcesam fail with the text "disco lleno"; the failure is
        // removed before the stored rows are checked.
        QVERIFY(pruebas::crearFalla(QStringLiteral("INSERT"), QStringLiteral("ResultProcesam"),
                                    QStringLiteral("disco lleno")));
        const QString destino = f->base.dir.filePath(QStringLiteral("resultados.csv"));
        QString salida, errores;
        // Exit 2: the errors carry both the no-store sentence and the database's own text, and the
        // results file is never created.
        QCOMPARE(correr({escribirArchivo(kCampana), destino, true}, &salida, &errores), 2);
        QVERIFY2(errores.contains(QStringLiteral("No se guardó nada")) &&
                     errores.contains(QStringLiteral("disco lleno")),
                 qPrintable(errores));
        QVERIFY(pruebas::quitarFalla());
        QVERIFY(filasGuardadas().isEmpty());
        QVERIFY(!QFile::exists(destino));
    }

    // A database that cannot be read is told as such, never as problems of the file; on a
    // server, a session lost half-way stores nothing and says so.
    void faltaDeLaBaseNoCulpaAlArchivo_data() {
        QTest::addColumn<bool>("cortarSesion");
        QTest::addColumn<QString>("causa");
        QTest::newRow("tabla ilegible") << false << "indicadores";
        if (pruebas::probarPostgres())
            QTest::newRow("sesión perdida") << true << "se perdió la conexión con el servidor";
    }
    void faltaDeLaBaseNoCulpaAlArchivo() {
        QFETCH(bool, cortarSesion);
        QFETCH(QString, causa);
        pruebas::Sql q;
        if (cortarSesion) {
            // On PostgreSQL, a trigger that ends its own server session on the first insert into
            // ResultProcesam.
            QVERIFY(q.exec(QStringLiteral(
                "CREATE FUNCTION corte() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                " PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$")));
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER corte BEFORE INSERT ON ResultProcesam"
                                          " FOR EACH ROW EXECUTE FUNCTION corte()")));
        } else {
            // Otherwise IndicesModificados is renamed away, so a table the command reads is
            // missing; the expected cause names the indicators.
            QVERIFY(q.exec(
                QStringLiteral("ALTER TABLE IndicesModificados RENAME TO IndicesApartados")));
        }
        // Sections enough to fill batches of rows, each of its own street.
        QByteArray campana = kCampana;
        // 150 more copies of the asphalt line, each on street CALLE i, make 152 distinct sections.
        for (int i = 0; i < 150; ++i)
            campana += kCampana.mid(kCampana.indexOf('\n') + 1)
                           .replace("AV. MATTA", "CALLE " + QByteArray::number(i));
        QString salida, errores;
        QCOMPARE(correr({escribirArchivo(campana), {}, true}, &salida, &errores), 2);
        // The message must name the database cause and must not point at the file: neither
        // "corrija" nor a ", columna" location may appear.
        QVERIFY2(errores.contains(QStringLiteral("No se guardó nada")) && errores.contains(causa) &&
                     !errores.contains(QStringLiteral("corrija")) &&
                     !errores.contains(QStringLiteral(", columna")),
                 qPrintable(errores));
        if (!cortarSesion) // the lost session's statements are gone with it
            QVERIFY(filasGuardadas().isEmpty());
    }

    // Another program writing: the store waits for it instead of failing at once.
    void baseOcupadaSeEspera() {
        const QString archivo = escribirArchivo(kCampana);
        // Signalled once the other connection holds its lock, so the command starts only after the
        // database is busy.
        std::promise<void> bloqueada;
        // Opens its own connection, named otro, on the same database, takes a write lock (BEGIN
        // IMMEDIATE on SQLite, an exclusive table lock on PostgreSQL), holds it for 1.5 s and
        // commits.
        std::thread otro([&, ruta = f->base.ruta] {
            const QString nombre = QStringLiteral("otro");
            {
                const db::Apertura a = db::abrirBaseDatos(ruta, nombre);
                pruebas::Sql q(QSqlDatabase::database(nombre, false));
                if (!a.ok)
                    qWarning("%s", qUtf8Printable(a.error));
                else if (pruebas::probarPostgres())
                    q.exec(QStringLiteral("BEGIN")) &&
                        q.exec(QStringLiteral("LOCK TABLE InformacionTerreno IN EXCLUSIVE MODE"));
                else
                    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                // Set even when the opening failed, so the main thread never waits for good.
                bloqueada.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                q.exec(QStringLiteral("COMMIT"));
            }
            db::cerrarBaseDatos(nombre);
        });
        bloqueada.get_future().wait();
        QElapsedTimer t;
        t.start();
        QString salida, errores;
        // The command must succeed, take at least 1000 ms of the 1500 ms hold and store both
        // sections; the thread is joined before the checks.
        const int estado = correr({archivo, {}, true}, &salida, &errores);
        otro.join();
        QVERIFY2(estado == 0, qPrintable(errores));
        QVERIFY(t.elapsed() >= 1000);
        QCOMPARE(filasGuardadas().size(), 2);
    }

    // Two users storing campaigns that name two communes in opposite orders at once: each
    // holds the first commune it stored until the other has stored its own, and then both go
    // on. They take turns instead of waiting for each other for good: both store everything.
    void dosCampanasConComunasCruzadas() {
        const QList<QByteArray> lineas = kCampana.split('\n');
        // Builds a file of the header and two copies of the concrete line, the first in commune
        // primera and the second in segunda, on the given street; returns the path, or an empty
        // text if writing fails.
        const auto campana = [&](const char* calle, const char* primera, const char* segunda) {
            QByteArray c = lineas.at(0) + '\n';
            for (const char* comuna : {primera, segunda})
                c += QByteArray(lineas.at(1)).replace("15101", comuna).replace("AV. MATTA", calle) +
                     '\n';
            const QString ruta =
                f->base.dir.filePath(QString::fromLatin1(calle) + QStringLiteral(".csv"));
            QFile a(ruta);
            return a.open(QIODevice::WriteOnly) && a.write(c) == c.size() ? ruta : QString();
        };
        // UNO stores 15101 and then 13101, DOS the opposite order.
        const QString archivos[2] = {campana("UNO", "15101", "13101"),
                                     campana("DOS", "13101", "15101")};
        const QString ruta = f->base.ruta;
        std::atomic<int> primeras{0};
        QString errores[2];
        // Each user opens its own connection, runs a full process and confirms it; any failure
        // leaves its reason in errores[i].
        const auto usuario = [&](int i) {
            const QString nombre = QStringLiteral("campana%1").arg(i);
            {
                const db::Apertura a = db::abrirBaseDatos(ruta, nombre);
                if (!a.ok) {
                    errores[i] = a.error;
                    return;
                }
                platform::RelojFijo reloj(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
                campana::Proceso p(reloj, QSqlDatabase::database(nombre, false));
                p.alProcesar = [&](const campana::SeccionProcesada& s) {
                    if (s.numero == 2) { // the first section, its commune held
                        ++primeras;
                        QElapsedTimer espera;
                        espera.start();
                        // Waits until both users have reached their first section, or for 3 s, so
                        // both hold a commune at once; the time limit keeps a user from waiting
                        // forever if the other never arrives.
                        while (primeras < 2 && espera.elapsed() < 3000)
                            QThread::msleep(10);
                    }
                    return QString();
                };
                // The comma operator runs avanzar before bien is tested; confirmar stores only
                // when the first two steps went well.
                if (!p.iniciar(archivos[i], true) || (p.avanzar(), !p.bien()) || !p.confirmar())
                    errores[i] = p.error() + p.problemas().lineas().join(u' ');
            }
            db::cerrarBaseDatos(nombre);
        };
        QVERIFY(pruebas::enDosHilos(usuario));
        QVERIFY2(errores[0].isEmpty() && errores[1].isEmpty(),
                 qPrintable(errores[0] + QLatin1Char('|') + errores[1]));
        // Four projects and four sections: each user stored both of its lines.
        QCOMPARE(filasGuardadas().size(), 4);
        pruebas::Sql q;
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Tramos")) && q.next());
        QCOMPARE(q.value(0).toInt(), 4);
    }

    // "Archivo → Importar campaña…": the report's "Guardar 2 proyectos" stores both and the
    // plan window lists them; "Cancelar" in the report, or in the file dialog, stores none.
    void importarDesdeLaVentana_data() {
        QTest::addColumn<QString>("boton");
        QTest::addColumn<int>("guardadas");
        QTest::newRow("guardar") << "cmdGuardarProyectos" << 2;
        QTest::newRow("cancelar") << "cmdCancelar" << 0;
        // An empty button means no file is chosen in the dialog, so no report opens.
        QTest::newRow("sin archivo") << "" << 0;
    }
    void importarDesdeLaVentana() {
        QFETCH(QString, boton);
        QFETCH(int, guardadas);
        if (!boton.isEmpty())
            f->falsa.escritorio.elegidos << escribirArchivo(kCampana);
        auto* accion = f->principal()->findChild<QAction*>(QStringLiteral("accionImportarCampana"));
        QVERIFY(accion);
        QCOMPARE(accion->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
        accion->trigger();
        QDialog* informe = f->ventanas.importador()->informe();
        QCOMPARE(informe != nullptr, !boton.isEmpty());
        if (informe) {
            auto* b = informe->findChild<QPushButton*>(boton);
            QVERIFY(b);
            // Only the saving row checks the caption with the project count.
            if (guardadas)
                QCOMPARE(b->text(), QStringLiteral("Guardar 2 proyectos"));
            b->click();
        }
        QCOMPARE(filasGuardadas().size(), guardadas);
        if (guardadas) {
            // Neither line of the file has an inspection date, so both take the fake clock's day.
            QCOMPARE(f->falsa.mensajes.ultimoTexto(),
                     QStringLiteral("Se guardaron 2 proyectos de «campana.csv».\nComunas: Arica "
                                    "(15101): 2 tramos.\nTramos: 2 tramos nuevos, 0 ya conocidos; "
                                    "fecha de inspección 12-12-2026 (la de hoy) en 2 tramos sin "
                                    "fecha en el archivo."));
            f->boton("obProgInv")->click();
            auto* ficha = f->plan()->findChild<QTreeView*>(QStringLiteral("lvwVisorProyecto"));
            QCOMPARE(ficha->model()->rowCount(), 2);
        }
    }

    // The campaign stored by the command, its asphalt section in the programme; and a second
    // file: a new section, and the asphalt one again as another surveyor writes it (other case,
    // no accent, two blanks) with more potholes.
    QString segundaCampana() {
        QString salida, errores;
        // QVERIFY cannot be used in a function that returns a value, so a failed store aborts the
        // run.
        if (correr({escribirArchivo(kCampana), {}, true}, &salida, &errores) != 0)
            qFatal("%s", qUtf8Printable(errores));
        pruebas::Sql q;
        // Ticks project 2, the asphalt section, into the programme; replacing must keep this tick.
        if (!q.exec(QStringLiteral("UPDATE ResultProcesam SET InclProgram = 1 WHERE idProyecto = "
                                   "2")))
            qFatal("tick");
        QByteArray otra = kCampana;
        // The concrete line becomes a new section on LIRA; the asphalt line is written in another
        // case, without the accent and with two blanks, and its potholes go from 10 to 20.
        otra.replace("AV. MATTA;ÚNICA;SAN DIEGO;SANTA ROSA", "LIRA;ÚNICA;ARGOMEDO;MAULE");
        otra.replace("AV. MATTA;NORTE;SANTA ROSA;VICUÑA MACKENNA",
                     "av.  matta;norte;Santa Rosa;VICUNA MACKENNA");
        otra.replace("REGULAR;10;5;0;10,1", "REGULAR;20;5;0;10,1");
        const QString ruta = f->base.dir.filePath(QStringLiteral("segunda.csv"));
        QFile a(ruta);
        a.open(QIODevice::WriteOnly);
        a.write(otra);
        return ruta;
    }

    // The asphalt project's number, potholes and tick; and how many projects there are.
    static QString proyecto2() {
        pruebas::Sql q;
        // Reads project 2's potholes and tick and the project count in one query; "no está" when
        // project 2 is missing.
        q.exec(QStringLiteral("SELECT t.baches, r.InclProgram, (SELECT COUNT(*) FROM"
                              " InformacionTerreno) FROM InformacionTerreno t JOIN ResultProcesam"
                              " r ON r.idProyecto = t.idProyecto WHERE t.idProyecto = 2"));
        return q.next() ? QStringLiteral("baches %1, programa %2, %3 proyectos")
                              .arg(q.value(0).toInt())
                              .arg(q.value(1).toInt())
                              .arg(q.value(2).toInt())
                        : QStringLiteral("no está");
    }

    // The inspection's year and day come from the file's optional columns, else from --ano and
    // the import day; a day after today, before 2000 or unreadable, or a year out of range, is
    // refused with its line and nothing is stored.
    void anoYFechaDeLaCampana_data() {
        QTest::addColumn<QString>("ano");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("problema");
        QTest::newRow("dadas") << "2027"
                               << "15-09-2025" << QString();
        QTest::newRow("fecha como aaaa-mm-dd") << ""
                                               << "2025-09-15" << QString();
        QTest::newRow("vacías") << ""
                                << "" << QString();
        QTest::newRow("futura") << ""
                                << "31-12-2099"
                                << "línea 2, columna Fecha de inspección: la fecha de inspección "
                                   "31-12-2099 es posterior a hoy";
        QTest::newRow("antes de 2000") << ""
                                       << "31-12-1999"
                                       << "es anterior al año 2000";
        QTest::newRow("ilegible") << ""
                                  << "31-02-2026"
                                  << "«31-02-2026» no es una fecha";
        QTest::newRow("año imposible") << "1999"
                                       << ""
                                       << "debe estar entre 2000 y";
    }
    void anoYFechaDeLaCampana() {
        QFETCH(QString, ano);
        QFETCH(QString, fecha);
        QFETCH(QString, problema);
        QList<QByteArray> lineas = kCampana.split('\n');
        lineas[0] += ";Año postulación;Fecha de inspección";
        lineas[1] += ";" + ano.toUtf8() + ";" + fecha.toUtf8();
        lineas[2] += ";;";
        QString salida, errores;
        // --ano is 2026 here, the year for lines that give none.
        const int estado =
            correr({escribirArchivo(lineas.join('\n')), {}, true, {}, QStringLiteral("2026")},
                   &salida, &errores);
        if (!problema.isEmpty()) {
            // Exit 1 for a refused file, with no project stored.
            QCOMPARE(estado, 1);
            QVERIFY2(errores.contains(problema), qPrintable(errores));
            pruebas::Sql n;
            QVERIFY(n.exec(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno")) && n.next());
            QCOMPARE(n.value(0).toInt(), 0);
            return;
        }
        QCOMPARE(estado, 0);
        const QDate hoy = f->falsa.reloj.hoy();
        // An empty date falls back to the fake clock's day; both accepted forms of the given date
        // store the same ISO date.
        const QString leida =
            fecha.isEmpty() ? hoy.toString(Qt::ISODate) : QStringLiteral("2025-09-15");
        pruebas::Sql q;
        QVERIFY(q.exec(QStringLiteral("SELECT AnoPostulacion, FechaInspeccion FROM"
                                      " InformacionTerreno ORDER BY idProyecto")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), ano.isEmpty() ? 2026 : ano.toInt());
        QCOMPARE(q.value(1).toString(), leida);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2026);
        QCOMPARE(q.value(1).toString(), hoy.toString(Qt::ISODate));
        QVERIFY2(errores.contains(QStringLiteral("Tramos: 2 tramos nuevos, 0 ya conocidos; fecha "
                                                 "de inspección %1 (la de hoy) en %2")
                                      .arg(hoy.toString(QStringLiteral("dd-MM-yyyy")),
                                           fecha.isEmpty() ? QStringLiteral("2 tramos")
                                                           : QStringLiteral("1 tramo"))),
                 qPrintable(errores));
        // The same sections again for the next year are new inspections of known sections.
        QString otra;
        lineas[1] = kCampana.split('\n').at(1) + ";2027;";
        lineas[2] = kCampana.split('\n').at(2) + ";2027;";
        QCOMPARE(correr({escribirArchivo(lineas.join('\n')), {}, true, {}, {}}, &salida, &otra),
                 ano == QLatin1String("2027") ? 1 : 0);
        if (ano != QLatin1String("2027"))
            QVERIFY2(otra.contains(QStringLiteral("0 tramos nuevos, 2 ya conocidos")),
                     qPrintable(otra));
    }

    // A section already stored is refused by the command unless told to omit it or to replace
    // the project, which keeps its number and its programme tick.
    void duplicadosEnLaOrden_data() {
        QTest::addColumn<QString>("duplicados");
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("despues");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("rechazados") << QString() << 1 << "baches 10, programa 1, 2 proyectos"
                                    << "línea 3: AV.  MATTA (NORTE) de SANTA ROSA a VICUNA "
                                       "MACKENNA ya está guardado como proyecto N° 2\nNo se "
                                       "guardó nada: 1 tramo ya está guardado como proyecto "
                                       "(el mismo tramo, con el mismo año";
        QTest::newRow("omitidos") << "omitir" << 0 << "baches 10, programa 1, 3 proyectos"
                                  << "2 tramos evaluados y guardados, salvo 1 ya guardado, "
                                     "que se omitió";
        QTest::newRow("reemplazados")
            << "reemplazar" << 0 << "baches 20, programa 1, 3 proyectos"
            << "2 tramos evaluados y guardados; 1 reemplazó a un proyecto ya guardado";
    }
    void duplicadosEnLaOrden() {
        QFETCH(QString, duplicados);
        QFETCH(QString, mensaje);
        // Project 2 was stored with 10 potholes and ticked; the second file repeats it in another
        // spelling and adds LIRA.
        const QString ruta = segundaCampana();
        QCOMPARE(proyecto2(), QStringLiteral("baches 10, programa 1, 2 proyectos"));
        QString salida, errores;
        // An empty duplicates option refuses the file; omitir stores LIRA only; reemplazar also
        // rewrites project 2 with 20 potholes, keeping its number and tick.
        QTEST(correr({ruta, {}, true, duplicados}, &salida, &errores), "estado");
        QVERIFY2(errores.contains(mensaje), qPrintable(errores));
        QTEST(proyecto2(), "despues");
        if (duplicados == QLatin1String("reemplazar"))
            QCOMPARE(pruebas::camposCsv(salida.split(u'\n').at(2)).last(), QStringLiteral("2"));
    }

    // The report lists the sections already stored and offers to omit them, to replace the
    // stored projects, or to cancel; the plan shows the commune that received them.
    void duplicadosEnLaVentana_data() {
        QTest::addColumn<QString>("boton");
        QTest::addColumn<QString>("despues");
        QTest::newRow("omitir") << "cmdOmitirDuplicados"
                                << "baches 10, programa 1, 3 proyectos";
        QTest::newRow("reemplazar") << "cmdReemplazar"
                                    << "baches 20, programa 1, 3 proyectos";
        QTest::newRow("cancelar") << "cmdCancelar"
                                  << "baches 10, programa 1, 2 proyectos";
    }
    void duplicadosEnLaVentana() {
        QFETCH(QString, boton);
        f->falsa.escritorio.elegidos << segundaCampana();
        f->ventanas.importador()->importar();
        QDialog* informe = f->ventanas.importador()->informe();
        QVERIFY(informe);
        // With duplicates, the report offers no plain save button, only the three choices.
        QVERIFY(!informe->findChild<QPushButton*>(QStringLiteral("cmdGuardarProyectos")));
        auto* tabla = informe->findChild<QTableWidget*>(QStringLiteral("tblDuplicados"));
        QVERIFY(tabla);
        QCOMPARE(tabla->rowCount(), 1);
        // The table gives the file line, 3, and the stored project, 2.
        QCOMPARE(tabla->item(0, 0)->text(), QStringLiteral("3"));
        QCOMPARE(tabla->item(0, 1)->text(), QStringLiteral("2"));
        // The commune count covers both sections of the file, the duplicate included.
        QCOMPARE(informe->findChild<QLabel*>(QStringLiteral("lblComunas"))->text(),
                 QStringLiteral("Comunas: Arica (15101): 2 tramos."));
        informe->findChild<QPushButton*>(boton)->click();
        QTEST(proyecto2(), "despues");
    }

    // Sections of a commune other than the chosen one: the scope moves to it, so the plan
    // lists what was stored.
    void planMuestraLaComunaImportada() {
        QByteArray santiago = kCampana;
        // Both sections move to commune 13101.
        santiago.replace("15101;", "13101;");
        f->falsa.escritorio.elegidos << escribirArchivo(santiago);
        f->ventanas.importador()->importar();
        f->ventanas.importador()
            ->informe()
            ->findChild<QPushButton*>(QStringLiteral("cmdGuardarProyectos"))
            ->click();
        QVERIFY2(f->falsa.mensajes.ultimoTexto().contains(
                     QStringLiteral("Comunas: Santiago (13101): 2 tramos.\n")),
                 qPrintable(f->falsa.mensajes.ultimoTexto()));
        // The commune list follows the import, so the plan lists the two new projects.
        QCOMPARE(f->lista("cbxComuna")->currentText(), QStringLiteral("Santiago"));
        f->boton("obProgInv")->click();
        QCOMPARE(control<QTreeView>(f->plan(), "lvwVisorProyecto")->model()->rowCount(), 2);
    }

    // A file with problems: each listed in the report, which saves them as CSV; nothing stored.
    void informeDeProblemas() {
        QByteArray malo = kCampana;
        malo.replace("250,5;10,5;3;ASFALTO", "250,5;10,55;3;ASFALTO");
        // The fake dialog answers in order: first the campaign to open, then the place to save the
        // report.
        f->falsa.escritorio.elegidos << escribirArchivo(malo)
                                     << f->base.dir.filePath(QStringLiteral("informe.csv"));
        f->ventanas.importador()->importar();
        QDialog* informe = f->ventanas.importador()->informe();
        QVERIFY(informe);
        QVERIFY(!informe->findChild<QPushButton*>(QStringLiteral("cmdGuardarProyectos")));
        auto* tabla = informe->findChild<QTableWidget*>(QStringLiteral("tblProblemas"));
        QCOMPARE(tabla->rowCount(), 1);
        QCOMPARE(tabla->item(0, 0)->text(), QStringLiteral("3"));
        QCOMPARE(tabla->item(0, 1)->text(), QStringLiteral("AnchoTramo"));
        informe->findChild<QPushButton*>(QStringLiteral("cmdGuardarInforme"))->click();
        QFile csv(f->base.dir.filePath(QStringLiteral("informe.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The saved report separates fields with ;, leaving the line number unquoted and quoting
        // the column and the message.
        QVERIFY(
            QString::fromUtf8(csv.readAll())
                .contains(QStringLiteral("3;\"AnchoTramo\";\"«10,55» tiene más de un decimal\"")));
        QVERIFY(filasGuardadas().isEmpty());
    }

    void archivoInvalidoNoGuardaNada() {
        QByteArray malo = kCampana;
        malo.replace("250,5;10,5;3;ASFALTO", "250,5;10,55;3;ASFALTO");
        malo.replace("2;3,5;4,0", "0;3,5;4,0");
        QString salida, errores;
        QVERIFY(correr({escribirArchivo(malo), {}, true}, &salida, &errores) != 0);
        QVERIFY2(errores.contains(QStringLiteral("línea 2, columna NoLosas: ")),
                 qPrintable(errores));
        QVERIFY2(errores.contains(QStringLiteral("línea 3, columna AnchoTramo: ")),
                 qPrintable(errores));
        // Refused: nothing printed and nothing stored.
        QVERIFY(salida.isEmpty());
        QVERIFY(filasGuardadas().isEmpty());
        // A refused file takes no backup: refusals cannot push the real ones out.
        QVERIFY(QDir(db::carpetaRespaldos(f->base.ruta)).entryList(QDir::Files).isEmpty());
        // A good file afterwards takes one backup on SQLite and none on the other engine.
        QCOMPARE(correr({escribirArchivo(kCampana), {}, true}, &salida, &errores), 0);
        QCOMPARE(QDir(db::carpetaRespaldos(f->base.ruta)).entryList(QDir::Files).size(),
                 db::motor(Module1::conexion()) == db::Motor::SQLite ? 1 : 0);
    }
};

TELPA_PRUEBA(TestCampanaGuardada)
#include "TestCampanaGuardada.moc"
