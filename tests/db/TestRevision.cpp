#include "RegistroPruebas.h"
#include "ServidorPruebas.h"

#include "db/BaseDatos.h"
#include "db/Consulta.h"
#include "db/CopiaBase.h"
#include "db/Respaldo.h"
#include "db/Revision.h"
#include "platform/Rutas.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QString kConexion = QStringLiteral("revision");
const QString kOtra = QStringLiteral("revision-otra");

QSqlDatabase conexion(const QString& nombre = kConexion) {
    return QSqlDatabase::database(nombre, false);
}

QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A case file with a project, opened once (so checked and recorded) and closed.
QString archivoSano(const QString& ruta) {
    if (!db::abrirBaseDatos(ruta, kConexion).ok)
        qFatal("no se pudo crear %s", qPrintable(ruta));
    QString error;
    if (!db::ejecutar(conexion(),
                      QStringLiteral("INSERT INTO InformacionTerreno (idOficial, CalleCalz)"
                                     " VALUES ('13101', 'AV. MATTA')"),
                      {}, &error))
        qFatal("%s", qPrintable(error));
    db::cerrarBaseDatos(kConexion);
    return ruta;
}

// Overwrites, in place, the page that holds the projects' surveys: opening reads only the
// header and the schema, so only reading the file whole finds it.
void danarProyectos(const QString& ruta) {
    qint64 pagina = 0, tamano = 0;
    {
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kOtra);
        bd.setDatabaseName(ruta);
        QSqlQuery q(bd.open() ? bd : QSqlDatabase());
        if (q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master"
                                  " WHERE name = 'InformacionTerreno'")) &&
            q.next())
            pagina = q.value(0).toLongLong();
        if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
            tamano = q.value(0).toLongLong();
        q = QSqlQuery();
        bd.close();
    }
    QSqlDatabase::removeDatabase(kOtra);
    QFile f(ruta);
    if (pagina < 2 || tamano == 0 || !f.open(QIODevice::ReadWrite) ||
        !f.seek((pagina - 1) * tamano) || f.write(QByteArray(64, '\xFF')) != 64)
        qFatal("no se pudo dañar %s", qPrintable(ruta));
}

// What a program that had `ruta` open leaves when it ends without closing it: its mark,
// unlocked.
void marcaAbandonada(const QString& ruta) {
    QDir().mkpath(db::carpetaMarcas());
    QFile f(QDir(db::carpetaMarcas()).filePath(QStringLiteral("999999-1-1.marca")));
    if (!f.open(QIODevice::WriteOnly) || f.write(QFileInfo(ruta).canonicalFilePath().toUtf8()) < 0)
        qFatal("marca");
}

int comprobar(const QString& ruta, QString* texto) {
    QString salida, errores;
    QTextStream out(&salida), err(&errores);
    const int estado = db::comprobarOrden(ruta, out, err);
    out.flush();
    err.flush();
    *texto = salida + errores;
    return estado;
}

} // namespace

// Where a case file is read whole: opening reads only its header and schema, except when the file
// may come damaged.
class TestRevision : public QObject {
    Q_OBJECT

    // The record of checked files and the marks of open ones go to a data folder of the test's.
    QTemporaryDir datos;
    QByteArray datosAntes;

private slots:
    void initTestCase() {
        if (pruebas::probarPostgres())
            QSKIP("reading a database file whole: the file's run only");
        datosAntes = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", datos.path().toUtf8());
#ifdef Q_OS_WIN
        // Windows has no XDG folders: Qt's test folders keep the user's record apart.
        QStandardPaths::setTestModeEnabled(true);
        QDir(platform::carpetaDatos()).removeRecursively();
#endif
    }
    void cleanupTestCase() {
        if (datosAntes.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", datosAntes);
    }
    void cleanup() {
        db::cerrarBaseDatos(kConexion);
        db::cerrarBaseDatos(kOtra);
        QDir(db::carpetaMarcas()).removeRecursively();
    }

    // A file checked before is opened from its header and schema, and a clean close leaves no
    // mark behind; the damage of a page it did not read waits for a point that reads it whole.
    void revisadoSeAbreSinLeerloCompleto() {
        QTemporaryDir dir;
        const QString ruta = archivoSano(dir.filePath(QStringLiteral("c.sqlite")));
        danarProyectos(ruta);
#ifdef Q_OS_WIN
        // Wine moves a file's creation time whenever it is written (NTFS does not), so there a
        // file recorded as checked is read whole again, and the damage found: slower, as safe.
        if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
            QSKIP("under Wine a written file is read whole again at its next opening");
#endif
        const db::Apertura a = db::abrirBaseDatos(ruta, kConexion);
        QVERIFY2(a.ok, qPrintable(a.error));
#ifdef Q_OS_WIN
        QSKIP("no marks of open files on Windows (they are locked with flock)");
#endif
        QCOMPARE(QDir(db::carpetaMarcas()).entryList({QStringLiteral("*.marca")}).size(), 1);
        db::cerrarBaseDatos(kConexion);
        QVERIFY(QDir(db::carpetaMarcas()).entryList({QStringLiteral("*.marca")}).isEmpty());
    }

    // Every point where a file may come damaged reads it whole and refuses a damaged page,
    // changing nothing.
    void paginaDanadaRechazada_data() {
        QTest::addColumn<QString>("donde");
        QTest::newRow("nunca revisado en este equipo") << "nuevo";
        QTest::newRow("otro archivo con el mismo nombre") << "reemplazado";
#ifndef Q_OS_WIN // no marks of open files there (flock)
        QTest::newRow("un programa terminó sin cerrarlo") << "abandonado";
#endif
        QTest::newRow("migrar desde él") << "migrar";
        QTest::newRow("restaurar desde él") << "restaurar";
        QTest::newRow("telpavidu comprobar") << "comprobar";
    }
    void paginaDanadaRechazada() {
        QFETCH(QString, donde);
        QTemporaryDir dir;
        const QString ruta = archivoSano(dir.filePath(QStringLiteral("c.sqlite")));
        if (donde == QLatin1String("nuevo")) {
            // The same file under a name never opened here.
            danarProyectos(ruta);
            QVERIFY(QFile::rename(ruta, dir.filePath(QStringLiteral("traido.sqlite"))));
        } else if (donde == QLatin1String("reemplazado")) {
            const QString otra = archivoSano(dir.filePath(QStringLiteral("otra.sqlite")));
            danarProyectos(otra);
            QVERIFY(QFile::remove(ruta));
            QVERIFY(QFile::rename(otra, ruta));
        } else {
            danarProyectos(ruta);
        }
        const QString abierta =
            donde == QLatin1String("nuevo") ? dir.filePath(QStringLiteral("traido.sqlite")) : ruta;
        const QByteArray antes = leer(abierta);

        QString texto;
        if (donde == QLatin1String("migrar")) {
            const QString destino = dir.filePath(QStringLiteral("destino.sqlite"));
            QString salida, errores;
            QTextStream out(&salida), err(&errores);
            QCOMPARE(db::migrarBase(abierta, destino, false, out, err), 2);
            err.flush();
            texto = errores;
            QVERIFY(!QFile::exists(destino));
        } else if (donde == QLatin1String("restaurar")) {
            const QString actual = archivoSano(dir.filePath(QStringLiteral("actual.sqlite")));
            QVERIFY(db::abrirBaseDatos(actual, kOtra).ok);
            const db::Restauracion r =
                db::restaurar(conexion(kOtra), abierta, QDateTime::currentDateTime());
            QVERIFY(r.rechazada);
            texto = r.error;
        } else if (donde == QLatin1String("comprobar")) {
            QCOMPARE(comprobar(abierta, &texto), 1);
            QVERIFY2(texto.contains(QStringLiteral("tabla InformacionTerreno")), qPrintable(texto));
        } else {
            if (donde == QLatin1String("abandonado"))
                marcaAbandonada(abierta);
            const db::Apertura a = db::abrirBaseDatos(abierta, kConexion);
            QVERIFY(!a.ok);
            texto = a.error;
            QVERIFY(!conexion().isOpen());
        }
        QVERIFY2(texto.contains(QStringLiteral("dañad")), qPrintable(texto));
        QCOMPARE(leer(abierta), antes);
        // Found damaged, it is read whole again at the next opening too (a restore reads a
        // working copy of it, not the file).
        if (donde != QLatin1String("restaurar"))
            QVERIFY(!db::abrirBaseDatos(abierta, kConexion).ok);
    }

    // Once a file is found sound where a program ended without closing it, its mark goes and
    // the next opening no longer reads it whole.
    void marcaAbandonadaSeQuitaTrasRevisar() {
#ifdef Q_OS_WIN
        QSKIP("no marks of open files on Windows (they are locked with flock)");
#endif
        QTemporaryDir dir;
        const QString ruta = archivoSano(dir.filePath(QStringLiteral("c.sqlite")));
        marcaAbandonada(ruta);
        QVERIFY(!db::SeguimientoArchivo(ruta).motivoRevision().isEmpty());
        QVERIFY(db::abrirBaseDatos(ruta, kConexion).ok);
        db::cerrarBaseDatos(kConexion);
        QVERIFY(QDir(db::carpetaMarcas()).entryList({QStringLiteral("*.marca")}).isEmpty());
        QCOMPARE(db::SeguimientoArchivo(ruta).motivoRevision(), QString());
    }

    // "telpavidu comprobar": 0 sound, 1 problems named in Spanish with what to do, 2 cannot run;
    // the file is never changed.
    void comprobarArchivo_data() {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<int>("estado");
        QTest::addColumn<QStringList>("dice");
        QTest::newRow("sano") << "sano" << 0 << QStringList{"está sano"};
        QTest::newRow("dañado") << "danado" << 1
                                << QStringList{"está dañado", "tabla InformacionTerreno",
                                               "las encuestas de los proyectos", "Qué hacer",
                                               "restaure el último respaldo"};
        QTest::newRow("no es una base") << "texto" << 1 << QStringList{"no es una base de datos"};
        QTest::newRow("no existe")
            << "nada" << 2 << QStringList{"No se pudo comprobar", "no existe"};
    }
    void comprobarArchivo() {
        QFETCH(QString, archivo);
        QFETCH(int, estado);
        QFETCH(QStringList, dice);
        QTemporaryDir dir;
        const QString ruta = dir.filePath(archivo + QStringLiteral(".sqlite"));
        if (archivo == QLatin1String("sano") || archivo == QLatin1String("danado"))
            archivoSano(ruta);
        if (archivo == QLatin1String("danado"))
            danarProyectos(ruta);
        if (archivo == QLatin1String("texto")) {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("idOficial;CalleCalz\n13101;AV. MATTA\n");
        }
        const QByteArray antes = leer(ruta);
        QString texto;
        QVERIFY2(comprobar(ruta, &texto) == estado, qPrintable(texto));
        for (const QString& d : dice)
            QVERIFY2(texto.contains(d), qPrintable(texto));
        QCOMPARE(leer(ruta), antes);
    }
};

TELPA_PRUEBA(TestRevision)
#include "TestRevision.moc"
