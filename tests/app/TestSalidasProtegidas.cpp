/*
 * Checks that every command and window action that writes a file refuses a target that is the open
 * case database, a link to it, its `-wal` file or a folder, naming the reason, and leaves the
 * database's SHA-256 unchanged. Each data function crosses writers with targets into rows, and
 * each test function turns the row's target name into a real path with `destino` before running
 * the writer. A third test kills the program again and again during an indicator import, then
 * checks that the backups folder holds only whole backups.
 */
#include "FixturaVentanas.h"
#include "RegistroPruebas.h"

#include "app/Ordenes.h"
#include "db/Respaldo.h"

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// No command and no menu entry writes over the case database, its working files, or a folder:
// every writer is refused by the guard before it opens anything.
class TestSalidasProtegidas : public QObject {
    Q_OBJECT

    static QByteArray huella(const QString& ruta) {
        // A file that cannot be opened gives an empty array, so a change from readable to
        // unreadable still shows up as a different fingerprint.
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    }

    // The forbidden target named by `cual`, made in `base`'s folder.
    static QString destino(const BaseTemporal& base, const QString& cual) {
        if (cual == QLatin1String("base"))
            return base.ruta;
        if (cual == QLatin1String("enlace")) {
            const QString enlace = base.dir.filePath(QStringLiteral("enlace.sqlite"));
            // The link points at the database file itself, so a writer that follows links would
            // reach the database through it.
            QFile::link(base.ruta, enlace);
            return enlace;
        }
        // This is the name of SQLite's write-ahead log; the file need not exist for the guard to
        // refuse it.
        if (cual == QLatin1String("wal"))
            return base.ruta + QStringLiteral("-wal");
        // Any other name, `carpeta` included, gives the temporary folder that holds the database.
        return base.dir.path(); // a folder
    }

    // Both data functions start with these two columns and then add their own third column, and
    // `fila` streams its values in that order.
    static void objetivos() {
        QTest::addColumn<QString>("objetivo");
        QTest::addColumn<QString>("motivo");
    }
    // The row name is the writer then the target, for example "plantilla @ sobre wal"; each pair
    // must give a distinct name.
    static void fila(const char* escritor, const char* objetivo, const char* motivo,
                     const QStringList& extra = {}) {
        QTest::newRow(qPrintable(
            QStringLiteral("%1 sobre %2").arg(QLatin1String(escritor), QLatin1String(objetivo))))
            << QString::fromLatin1(objetivo) << QString::fromUtf8(motivo) << extra;
    }

private slots:
    void init() {
        // `init` runs before every test function, so `respaldoInterrumpido` is skipped too under
        // PostgreSQL.
        if (pruebas::probarPostgres())
            QSKIP("a server database is no file to write over");
    }

    void ordenes_data() {
        objetivos();
        // `@base` is replaced as well, by the database path itself.
        QTest::addColumn<QStringList>("argumentos"); // "@" is the target
        const QList<QStringList> escritores{
            {QStringLiteral("plantilla"), QStringLiteral("@")},
            {QStringLiteral("respaldar"), QStringLiteral("@")},
            {QStringLiteral("indicadores"), QStringLiteral("exportar"), QStringLiteral("@")},
            {QStringLiteral("exportar"), QStringLiteral("programa"), QStringLiteral("--comuna"),
             QStringLiteral("13101"), QStringLiteral("--salida"), QStringLiteral("@")},
            {QStringLiteral("evaluar"), QStringLiteral("campana.csv"), QStringLiteral("--salida"),
             QStringLiteral("@")},
            {QStringLiteral("programa"), QStringLiteral("--comuna"), QStringLiteral("13101"),
             QStringLiteral("--presupuesto"), QStringLiteral("100"), QStringLiteral("--salida"),
             QStringLiteral("@")},
        };
        const std::pair<const char*, const char*> objetivosYMotivos[] = {
            {"base", "base de datos de casos"},
            {"enlace", "base de datos de casos"},
            {"wal", "archivo de trabajo"},
            {"carpeta", "es una carpeta"}};
        // Six writers times four targets give 24 rows; the two `migrar` rows below make 26.
        for (const QStringList& e : escritores)
            for (const auto& [objetivo, motivo] : objetivosYMotivos)
                fila(qPrintable(e.mid(0, 2).join(QLatin1Char(' '))), objetivo, motivo, e);
        // `migrar` gets the database both as source and as destination, so the expected reason is
        // that it is the same database; it has no `wal` or folder rows.
        fila("migrar", "base", "misma base de datos",
             {QStringLiteral("migrar"), QStringLiteral("@base"), QStringLiteral("@")});
        fila("migrar", "enlace", "misma base de datos",
             {QStringLiteral("migrar"), QStringLiteral("@base"), QStringLiteral("@")});
    }

    void ordenes() {
        QFETCH(QString, objetivo);
        QFETCH(QString, motivo);
        QFETCH(QStringList, argumentos);
        BaseTemporal base;
        const QString ruta = destino(base, objetivo);
        for (QString& a : argumentos)
            a = a == QLatin1String("@") ? ruta : a == QLatin1String("@base") ? base.ruta : a;
        // This is taken after `destino`, which for `enlace` has only added a link beside the file.
        const QByteArray antes = huella(base.ruta);
        QString salida, errores;
        QTextStream out(&salida), err(&errores);
        platform::RelojFijo reloj{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
        const app::Llamada l = app::analizar(argumentos);
        // Parsing must succeed, so the refusal has to come from the guard in `ejecutarOrden` and
        // not from the parser.
        QVERIFY2(l.error.isEmpty(), qPrintable(l.error));
        QCOMPARE(app::ejecutarOrden(l, base.ruta, reloj, out, err), int(app::kSalidaNoPuede));
        QVERIFY2(errores.contains(motivo), qPrintable(errores));
        QCOMPARE(huella(base.ruta), antes);
        QVERIFY(QFileInfo(base.dir.path()).isDir());
        Module1::abrir(base.ruta); // the command may have closed it
        // This check only applies to the folder target, which must still be a directory; for every
        // other target the condition is already true.
        QVERIFY2(QFileInfo(ruta).isDir() || QFileInfo(ruta).isSymLink() ||
                     objetivo != QLatin1String("carpeta"),
                 qPrintable(ruta));
    }

    // The same through the window: the dialog comes back with the refusal, nothing is written.
    void dialogos_data() {
        objetivos();
        QTest::addColumn<QStringList>("accion");
        // Three actions times four targets give 12 rows, with the reason chosen per target as in
        // `ordenes_data`.
        for (const char* a :
             {"accionDescargarPlantilla", "accionExportarIndicadores", "accionRespaldar"})
            for (const char* o : {"base", "enlace", "wal", "carpeta"})
                fila(a, o,
                     QByteArray(o) == "wal"       ? "archivo de trabajo"
                     : QByteArray(o) == "carpeta" ? "es una carpeta"
                                                  : "base de datos de casos",
                     {QString::fromLatin1(a)});
    }

    void dialogos() {
        QFETCH(QString, objetivo);
        QFETCH(QString, motivo);
        QFETCH(QStringList, accion);
        FixturaVentanas f;
        QVERIFY(f.activa());
        const QString ruta = destino(f.base, objetivo);
        const QByteArray antes = huella(f.base.ruta);
        f.falsa.escritorio.elegidos = {ruta}; // then the user cancels the dialog
        // The action is found by its object name; a missing one fails the test at the next check.
        QAction* a = f.principal()->findChild<QAction*>(accion.first());
        QVERIFY(a);
        a->trigger();
        // Exactly one message may appear: an error whose text names the reason.
        QCOMPARE(f.falsa.mensajes.mostrados.size(), 1);
        QCOMPARE(f.falsa.mensajes.mostrados.first().tipo, platform::MensajeMostrado::Tipo::Error);
        QVERIFY2(f.falsa.mensajes.ultimoTexto().contains(motivo),
                 qPrintable(f.falsa.mensajes.ultimoTexto()));
        QCOMPARE(huella(f.base.ruta), antes);
    }

    // Programs killed at any moment of an indicator import leave no file under a backup's
    // name that is not a whole backup.
    void respaldoInterrumpido() {
        BaseTemporal base;
        // The program is expected in the folder above the test executable's folder.
        const QString programa =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../telpavidu");
        const QString tabla = base.dir.filePath(QStringLiteral("tabla.csv"));
        const QStringList comun{QStringLiteral("--base-datos"), base.ruta};
        // This first export writes the indicator table to `tabla.csv`, which every import below
        // reads.
        QCOMPARE(QProcess::execute(programa, QStringList{QStringLiteral("indicadores"),
                                                         QStringLiteral("exportar"), tabla} +
                                                 comun),
                 0);
        // Closing the test's own connection leaves the child processes as the only users of the
        // database file.
        Module1::cerrar();
        // The waits are 0, 10, …, 150 ms, so 16 runs are each killed a little later into the
        // import.
        for (int espera = 0; espera <= 150; espera += 10) {
            QProcess p;
            p.start(programa,
                    QStringList{QStringLiteral("indicadores"), QStringLiteral("importar"), tabla} +
                        comun);
            QVERIFY(p.waitForStarted());
            QTest::qSleep(espera);
            // The exit status of the killed run is not checked; only what it leaves on disk
            // matters.
            p.kill();
            p.waitForFinished();
        }
        const QDir carpeta(db::carpetaRespaldos(base.ruta));
        // One more, complete: it clears what the killed ones left.
        QCOMPARE(QProcess::execute(programa, QStringList{QStringLiteral("indicadores"),
                                                         QStringLiteral("importar"), tabla} +
                                                 comun),
                 0);
        // Hidden files count too; no file named like `*.parcial*` may remain.
        QCOMPARE(carpeta.entryList({QStringLiteral("*.parcial*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        const QStringList respaldos = carpeta.entryList({QStringLiteral("*.sqlite")}, QDir::Files);
        for (const QString& r : respaldos) {
            // Each backup is opened under the connection name "r" and closed before the next one,
            // so the name is never open twice.
            const db::Apertura a = db::abrirBaseDatos(carpeta.filePath(r), QStringLiteral("r"));
            QVERIFY2(a.ok, qPrintable(a.error));
            db::cerrarBaseDatos(QStringLiteral("r"));
        }
        // The case database itself must still open after all the kills.
        const db::Apertura a = Module1::abrir(base.ruta);
        QVERIFY2(a.ok, qPrintable(a.error));
    }
};

TELPA_PRUEBA(TestSalidasProtegidas)
#include "TestSalidasProtegidas.moc"
