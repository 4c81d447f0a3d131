/*
 * Checks platform::permitirSalida, the guard that every output path goes through, along with the
 * writers behind it: EscrituraAparte, escribirArchivo, limpiarTemporales and elegirSalida.
 * initTestCase builds one temporary folder shared by all slots: a protected database, the file
 * being read, an unrelated file and, on Unix, a symbolic link, hard links and a named pipe. guarda
 * expects each path either to be allowed, with the expected enSitio flag, or to be refused with a
 * message holding both a reason and the native path. The later slots check that a write goes to a
 * side file published by rename, that devices are written in place, that leftovers of dead
 * programs are removed, and that the save dialog reopens after a refusal or a declined
 * replacement.
 */
#include "Dobles.h"
#include "RegistroPruebas.h"
#include "SalidaPruebas.h"

#include "platform/Salidas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

QByteArray contenido(const QString& ruta) {
    QFile f(ruta);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to an
    // empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool escribir(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    // True only if the file opened and every byte was written; callers wrap it in QVERIFY so that
    // a failed setup stops the test.
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
}

// What a folder holds besides the given names: leftovers of a write.
QStringList restos(const QString& carpeta, const QStringList& conocidos) {
    // Hidden and System are included so that dot-prefixed temporary files also count as leftovers.
    QStringList r = QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Entries are bare names, so conocidos must also hold names, as entryList gives them.
    for (const QString& c : conocidos)
        r.removeAll(c);
    return r;
}

} // namespace

// All slots share dir, base and entrada, which are set once in initTestCase; QTemporaryDir removes
// the folder when the object is destroyed.
class TestSalidas : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // base is the protected database; entrada is passed to the guard as the file being read.
    QString base, entrada;

private slots:
    void initTestCase() {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("datos")));
        base = dir.filePath(QStringLiteral("datos/casos.sqlite"));
        entrada = dir.filePath(QStringLiteral("campana.csv"));
        QVERIFY(escribir(base, "base"));
        QVERIFY(escribir(entrada, "campana"));
        QVERIFY(escribir(dir.filePath(QStringLiteral("otro.csv")), "otro"));
#ifdef Q_OS_UNIX
        QVERIFY(QFile::link(base, dir.filePath(QStringLiteral("enlace.sqlite"))));
        // POSIX link() makes the hard links, because QFile::link makes only symbolic ones.
        const auto duro = [&](const QString& a, const QString& b) {
            return ::link(QFile::encodeName(a).constData(),
                          QFile::encodeName(dir.filePath(b)).constData()) == 0;
        };
        QVERIFY(duro(base, QStringLiteral("duro.sqlite")));
        QVERIFY(duro(entrada, QStringLiteral("duro.csv")));
        // A named pipe that only the owner may read and write, used for the "tubo" rows.
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("tubo"))).constData(),
                         0600) == 0);
#endif
        // Marks base as the database the guard protects; the rows below expect it, and its -wal,
        // -shm and -journal names, to be refused.
        platform::protegerBaseDatos(base);
    }

    // Every path a writer may be given, through the one guard.
    void guarda_data() {
        QTest::addColumn<QString>("salida"); // relative to the test folder, or absolute
        QTest::addColumn<bool>("delUsuario");
        QTest::addColumn<QString>("motivo"); // empty: allowed
        QTest::addColumn<bool>("enSitio");
        // enSitio defaults to false, so only rows that expect a write into the existing object
        // pass it.
        const auto fila = [](const char* nombre, const char* salida, bool usuario,
                             const char* motivo, bool enSitio = false) {
            QTest::newRow(nombre) << QString::fromUtf8(salida) << usuario
                                  << QString::fromUtf8(motivo) << enSitio;
        };
        fila("la base", "datos/casos.sqlite", true, "base de datos de casos");
        // A textual detour to the database is still caught.
        fila("la base por otro camino", "datos/../datos/./casos.sqlite", true,
             "base de datos de casos");
#ifdef Q_OS_UNIX
        // The link names differ from the database name, so refusing them takes more than comparing
        // path text.
        fila("la base por un enlace simbólico", "enlace.sqlite", true, "base de datos de casos");
        fila("la base por un enlace duro", "duro.sqlite", true, "base de datos de casos");
#endif
        // The log is refused even though it does not exist yet.
        fila("su registro de escritura, aún sin crear", "datos/casos.sqlite-wal", true,
             "archivo de trabajo");
        fila("su memoria compartida", "datos/casos.sqlite-shm", true, "archivo de trabajo");
        fila("su diario", "datos/casos.sqlite-journal", true, "archivo de trabajo");
        // Writing onto the file given as input is refused.
        fila("el archivo que se lee", "campana.csv", true, "que se está leyendo");
#ifdef Q_OS_UNIX
        fila("el archivo que se lee, por un enlace duro", "duro.csv", true, "que se está leyendo");
#endif
        fila("una carpeta", "datos", true, "es una carpeta");
        // A missing parent folder is refused rather than created.
        fila("una carpeta que no existe", "no/existe/libro.xlsx", true, "No existe la carpeta");
#ifdef Q_OS_UNIX
        // A device the user named is allowed and written in place (enSitio true); when the program
        // chose the same path, it is refused.
        fila("un dispositivo que el usuario nombró", "/dev/null", true, "", true);
        fila("un dispositivo que nombra el programa", "/dev/null", false, "no es un archivo común");
        fila("una tubería que el usuario nombró", "tubo", true, "", true);
#endif
#ifdef Q_OS_WIN
        // Windows ignores case, takes either slash and names its devices in any folder.
        fila("la base en mayúsculas", "DATOS\\CASOS.SQLITE", true, "base de datos de casos");
        fila("su registro en mayúsculas, aún sin crear", "Datos/Casos.sqlite-WAL", true,
             "archivo de trabajo");
        // Windows drops the trailing dot, so this is the input file.
        fila("el archivo que se lee, con punto final", "campana.csv.", true, "que se está leyendo");
        fila("el dispositivo nulo que el usuario nombró", "NUL", true, "", true);
        // nul.csv inside a folder still names the null device on Windows.
        fila("el dispositivo nulo en una carpeta", "datos/nul.csv", true, "", true);
        fila("el dispositivo nulo que nombra el programa", "datos/nul.csv", false,
             "no es un archivo común");
#endif
        fila("un archivo nuevo", "libro.xlsx", true, "");
        // An existing unrelated file is allowed and is replaced, not written in place.
        fila("un archivo existente", "datos/../otro.csv", true, "");
        fila("sin nombre", "", true, "No se indicó");
    }

    void guarda() {
        QFETCH(QString, salida);
        QFETCH(bool, delUsuario);
        QFETCH(QString, motivo);
        QFETCH(bool, enSitio);
        // Empty, absolute and bare "NUL" paths go through unchanged; every other path is joined to
        // the test folder.
        const bool tal =
            salida.isEmpty() || QDir::isAbsolutePath(salida) || salida == QLatin1String("NUL");
        const QString ruta = tal ? salida : dir.filePath(salida);
        QString rechazo;
        const std::optional<platform::SalidaPermitida> permitida = platform::permitirSalida(
            ruta, {entrada}, &rechazo,
            delUsuario ? platform::Nombrada::PorUsuario : platform::Nombrada::PorPrograma);
        if (motivo.isEmpty()) {
            QVERIFY2(permitida, qPrintable(rechazo));
            // enSitio tells a write into the existing object apart from a side file that later
            // replaces the target.
            QCOMPARE(permitida->enSitio(), enSitio);
        } else {
            QVERIFY(!permitida);
            QVERIFY2(rechazo.contains(motivo), qPrintable(rechazo));
            // An empty path has nothing to quote, so this check is skipped; the refusal shows the
            // path with native separators.
            if (!ruta.isEmpty())
                QVERIFY2(rechazo.contains(QDir::toNativeSeparators(ruta)), qPrintable(rechazo));
        }
    }

    void carpetaDeSoloLectura() {
        const QString cerrada = dir.filePath(QStringLiteral("cerrada"));
        QVERIFY(QDir().mkpath(cerrada));
        QFile::setPermissions(cerrada, QFile::ReadOwner | QFile::ExeOwner);
        // Some users can still write into the folder despite its permissions; write permission is
        // restored before skipping so the temporary folder can be deleted.
        if (QFileInfo(cerrada).isWritable()) {
            QFile::setPermissions(cerrada, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("running as a user who may write anywhere");
        }
        QString rechazo;
        QVERIFY(!platform::permitirSalida(cerrada + QStringLiteral("/a.csv"), {}, &rechazo));
        QVERIFY2(rechazo.contains(QStringLiteral("No hay permiso")), qPrintable(rechazo));
        // Restores write permission so QTemporaryDir can remove the folder.
        QFile::setPermissions(cerrada, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A write cut off at any step before the rename (a kill, a failure) leaves the target as
    // it was and nothing beside it; published, the file is whole and readable by others.
    void nadaAMediasHastaPublicar() {
        const QString destino = dir.filePath(QStringLiteral("informe.csv"));
        QVERIFY(escribir(destino, "anterior"));
        // Names present before the write, so restos reports only what the write leaves behind.
        const QStringList conocidos =
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        {
            platform::EscrituraAparte e(pruebas::salida(destino));
            // The write is completed but never published: the target keeps its content inside the
            // scope, and the restos check shows the side file is gone once e is destroyed.
            QVERIFY(e.abrir() && e.escribir("nuevo") && e.completar());
            QCOMPARE(contenido(destino), QByteArray("anterior"));
        }
        QCOMPARE(contenido(destino), QByteArray("anterior"));
        QCOMPARE(restos(dir.path(), conocidos), QStringList());

        QString error;
        // escribirArchivo runs the whole cycle and publishes by rename.
        QVERIFY2(platform::escribirArchivo(pruebas::salida(destino), "nuevo", &error),
                 qPrintable(error));
        QCOMPARE(contenido(destino), QByteArray("nuevo"));
        // The published file must be readable by other users.
        QVERIFY(QFileInfo(destino).permissions() & QFileDevice::ReadOther);
        QCOMPARE(restos(dir.path(), conocidos), QStringList());
    }

#ifdef Q_OS_WIN
    // A workbook open in another program (Excel holds it without sharing) stays as it was and
    // the user is told to close it; once closed, it is replaced.
    void archivoAbiertoEnOtroPrograma() {
        const QString destino = dir.filePath(QStringLiteral("abierto.xlsx"));
        QVERIFY(escribir(destino, "anterior"));
        // Shares read access only, so the rename over this file fails while the handle is open.
        const HANDLE h = ::CreateFileW(
            reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(destino).utf16()),
            GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        QString error;
        const bool escrito = platform::escribirArchivo(pruebas::salida(destino), "nuevo", &error);
        ::CloseHandle(h);
        QVERIFY(!escrito);
        QVERIFY2(error.contains(QStringLiteral("abierto en otro programa")), qPrintable(error));
        QCOMPARE(contenido(destino), QByteArray("anterior"));
        // With the handle closed, the same call now replaces the file.
        QVERIFY2(platform::escribirArchivo(pruebas::salida(destino), "nuevo", &error),
                 qPrintable(error));
        QCOMPARE(contenido(destino), QByteArray("nuevo"));
    }
#endif

#ifdef Q_OS_UNIX
    // A device the user named gets the bytes and stays a device.
    void dispositivoNoSeReemplaza() {
        QString error;
        std::optional<platform::SalidaPermitida> nulo =
            platform::permitirSalida(QStringLiteral("/dev/null"), {}, &error);
        QVERIFY2(nulo, qPrintable(error));
        QVERIFY2(platform::escribirArchivo(*nulo, "datos", &error), qPrintable(error));
        struct stat st {};
        // S_ISCHR confirms that /dev/null is still a character device, not a regular file renamed
        // over it.
        QVERIFY(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));

        // /dev/full is not present on every Unix; writes to it fail for lack of space, and the
        // error is expected to say so.
        if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
            std::optional<platform::SalidaPermitida> lleno =
                platform::permitirSalida(QStringLiteral("/dev/full"), {}, &error);
            QVERIFY2(lleno, qPrintable(error));
            QVERIFY(!platform::escribirArchivo(*lleno, "datos", &error));
            QVERIFY2(error.contains(QStringLiteral("espacio")), qPrintable(error));
            QVERIFY(::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode));
        }
    }

#endif

    // Temporary files of a program that died are removed; a running program's stay.
    void temporalesDeProgramasMuertos() {
        const QString carpeta = dir.filePath(QStringLiteral("respaldos"));
        QVERIFY(QDir().mkpath(carpeta));
        QProcess muerto;
#ifdef Q_OS_WIN
        muerto.start(QStringLiteral("cmd"), {QStringLiteral("/c"), QStringLiteral("exit")});
#else
        muerto.start(QStringLiteral("true"), {});
#endif
        QVERIFY(muerto.waitForFinished());
        // If processId gives no positive value, the dead program's pid falls back to 999999.
        const qint64 pidMuerto = muerto.processId() > 0 ? muerto.processId() : 999999;
        // Temporary names carry the writing program's pid; limpiarTemporales removes those whose
        // pid is no longer running.
        const QString viejo = QStringLiteral("b.sqlite.telpa-%1-aBcDeF.parcial").arg(pidMuerto);
        const QString vivo = QStringLiteral("b.sqlite.telpa-%1-aBcDeF.parcial")
                                 .arg(QCoreApplication::applicationPid());
        // A name without the temporary pattern is never touched.
        const QString ajeno = QStringLiteral("b.sqlite");
        for (const QString& n : {viejo, vivo, ajeno})
            QVERIFY(escribir(QDir(carpeta).filePath(n), ""));
        platform::limpiarTemporales(carpeta);
        QStringList quedan = QDir(carpeta).entryList(QDir::Files);
        // Sorted so the result does not depend on listing order; "b.sqlite" comes first because it
        // is a prefix of the other name.
        quedan.sort();
        QCOMPARE(quedan, QStringList({ajeno, vivo}));
    }

    // The save dialog comes back after a refusal, and an existing file is replaced only when
    // the user says so.
    void dialogoVuelveHastaUnNombrePermitido() {
        platform::PlataformaFalsa f;
        platform::Plataforma p = f.plataforma();
        const QString existente = dir.filePath(QStringLiteral("existente.xlsx"));
        const QString nuevo = dir.filePath(QStringLiteral("nuevo.xlsx"));
        QVERIFY(escribir(existente, "x"));
        // The fake dialog returns these in turn: base is refused with an error and the dialog
        // reopens, existente.xlsx triggers a question that is answered no, and nuevo.xlsx is
        // accepted.
        f.escritorio.elegidos = {base, existente, nuevo};
        f.mensajes.responder(false); // do not replace existente.xlsx
        const std::optional<platform::SalidaPermitida> s =
            platform::elegirSalida(p, QStringLiteral("Guardar"), QStringLiteral("a.xlsx"), {});
        QVERIFY(s);
        QCOMPARE(s->ruta(), nuevo);
        // Exactly two messages: the error about the database, then the question about replacing.
        QCOMPARE(f.mensajes.mostrados.size(), 2);
        QCOMPARE(f.mensajes.mostrados.at(0).tipo, platform::MensajeMostrado::Tipo::Error);
        QVERIFY(f.mensajes.mostrados.at(0).texto.contains(QStringLiteral("base de datos")));
        QCOMPARE(f.mensajes.mostrados.at(1).tipo, platform::MensajeMostrado::Tipo::Pregunta);
        // Refusing the database left its content untouched.
        QCOMPARE(contenido(base), QByteArray("base"));

        // With only the refused database left to return, the dialog ends cancelled and
        // elegirSalida returns nothing.
        f.escritorio.elegidos = {base}; // then cancelled
        QVERIFY(
            !platform::elegirSalida(p, QStringLiteral("Guardar"), QStringLiteral("a.xlsx"), {}));
    }
};

TELPA_PRUEBA(TestSalidas)
#include "TestSalidas.moc"
