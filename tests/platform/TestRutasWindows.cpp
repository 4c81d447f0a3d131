/*
 * Table-driven checks of the platform path functions: mismaRuta and rutaComparable under Windows
 * and Linux rules, nombraDispositivo for reserved device names, motivoRenombrarWindows for rename
 * error codes, and carpetaDatosEn for choosing the data folder. The rules are passed to each
 * function as data, so both systems' rules are checked on any host. Only carpetaDatosDelSistema
 * reads the real environment, and it is skipped off Windows. Each _data slot fills rows that the
 * slot of the same name then reads back with QFETCH.
 */
#include "RegistroPruebas.h"

#include "platform/Archivos.h"
#include "platform/Rutas.h"
#include "platform/Salidas.h"

#include <QDir>
#include <QTest>

// Registers ReglasRutas as a metatype so QTest can hold it in a data column;
// addColumn<platform::ReglasRutas> needs this.
Q_DECLARE_METATYPE(platform::ReglasRutas)

// The path rules of both systems, checked here whatever system runs the tests: the guard
// compares a database on a file server or typed in another case with these.
class TestRutasWindows : public QObject {
    Q_OBJECT

private slots:
    void mismaRuta_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<platform::ReglasRutas>("reglas");
        QTest::addColumn<bool>("misma");
        // Short local copies of both rule sets so each row fits on one line.
        const auto w = platform::kReglasWindows;
        const auto l = platform::kReglasLinux;
        // The row name is also the tag in the test output; fromUtf8 keeps accented literals such
        // as "muñoz" intact.
        const auto fila = [](const char* nombre, const char* a, const char* b,
                             platform::ReglasRutas r, bool misma) {
            QTest::newRow(nombre) << QString::fromUtf8(a) << QString::fromUtf8(b) << r << misma;
        };
        // Under Windows rules, case and slash direction are both ignored, including in the
        // extension.
        fila("mayúsculas y barras", "C:\\Datos\\Casos.sqlite", "c:/datos/casos.SQLITE", w, true);
        // Under Linux rules, names that differ only in case are different files.
        fila("mayúsculas en Linux", "/home/ana/Casos.sqlite", "/home/ana/casos.sqlite", l, false);
        // Case folding has to cover non-ASCII letters too: "MUÑOZ" must match "muñoz".
        fila("letras acentuadas", "C:\\Users\\MUÑOZ\\casos.sqlite", "c:/users/muñoz/Casos.sqlite",
             w, true);
        fila("otra unidad", "C:\\datos\\casos.sqlite", "D:\\datos\\casos.sqlite", w, false);
        // Each "\\\\" in the source is two backslashes; the server and share names also compare
        // without case, and either slash is accepted.
        fila("recurso compartido", "\\\\servidor\\vialidad\\casos.sqlite",
             "//SERVIDOR/Vialidad/casos.sqlite", w, true);
        // A different share on the same server is a different place.
        fila("otro recurso", "\\\\servidor\\vialidad\\casos.sqlite",
             "\\\\servidor\\otro\\casos.sqlite", w, false);
        // The "\\?\" long-path prefix is stripped, and "\\?\UNC\" becomes the leading "\\" of a
        // share.
        fila("prefijo largo", "\\\\?\\C:\\datos\\casos.sqlite", "C:\\datos\\casos.sqlite", w, true);
        fila("prefijo largo de un recurso", "\\\\?\\UNC\\servidor\\vialidad\\casos.sqlite",
             "\\\\servidor\\vialidad\\casos.sqlite", w, true);
        // "." and ".." are resolved from the text: datos\..\datos\. reduces to datos.
        fila("punto y dos puntos", "C:\\datos\\..\\datos\\.\\casos.sqlite",
             "C:\\datos\\casos.sqlite", w, true);
        // ".." right after the share cannot climb above \\servidor\vialidad, so the path stays at
        // the share root.
        fila("no se sube sobre el recurso", "\\\\servidor\\vialidad\\..\\casos.sqlite",
             "\\\\servidor\\vialidad\\casos.sqlite", w, true);
        // The last name loses its trailing dot and blank, as "casos.sqlite. " becomes
        // "casos.sqlite".
        fila("punto y blanco finales", "C:\\datos\\casos.sqlite. ", "C:\\datos\\casos.sqlite", w,
             true);
        // The suffix after the database name also compares without case, so "-WAL" and "-wal" name
        // the same log.
        fila("su registro de escritura", "C:\\datos\\CASOS.sqlite-WAL",
             "c:\\datos\\casos.sqlite-wal", w, true);
        // A different suffix still makes a different file: the database and its log are never the
        // same path.
        fila("la base no es su registro", "C:\\datos\\casos.sqlite-wal", "C:\\datos\\casos.sqlite",
             w, false);
        // Under Linux rules a backslash is an ordinary character, so "a\b" is one name, not folder
        // a with b.
        fila("barra inversa en Linux es parte del nombre", "/datos/a\\b", "/datos/a/b", l, false);
        // Doubled separators collapse into one.
        fila("barras repetidas", "C:\\\\datos\\\\casos.sqlite", "C:\\datos\\casos.sqlite", w, true);
    }
    void mismaRuta() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(platform::ReglasRutas, reglas);
        QFETCH(bool, misma);
        // On failure, the message shows both comparable forms, so it is clear which normalisation
        // step differed.
        QVERIFY2(platform::mismaRuta(a, b, reglas) == misma,
                 qPrintable(platform::rutaComparable(a, reglas) + QStringLiteral(" / ") +
                            platform::rutaComparable(b, reglas)));
    }

    void dispositivos_data() {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<platform::ReglasRutas>("reglas");
        QTest::addColumn<bool>("dispositivo");
        const auto w = platform::kReglasWindows;
        const auto fila = [](const char* ruta, platform::ReglasRutas r, bool d) {
            QTest::newRow(ruta) << QString::fromUtf8(ruta) << r << d;
        };
        fila("NUL", w, true);
        // A reserved name counts in any folder and with any extension: nul.txt still names the
        // null device.
        fila("C:\\datos\\nul.txt", w, true);
        // Only the part before the first dot is compared: "Aux.tar.gz" gives "Aux".
        fila("C:\\datos\\Aux.tar.gz", w, true);
        fila("C:\\datos\\CON ", w, true);
        fila("lpt9.csv", w, true);
        fila("\\\\.\\COM3", w, true);
        // A name that only begins with a device name is an ordinary file.
        fila("C:\\datos\\nulo.txt", w, false);
        fila("C:\\datos\\auxiliar.csv", w, false);
        // COM3 and lpt9 count as devices, while COM10 and COM0 do not.
        fila("COM10", w, false);
        fila("COM0", w, false);
        // "\\.\" followed by a drive path is a file path, not a device.
        fila("\\\\.\\C:\\datos\\a.csv", w, false);
        // Only the last name is checked: a folder called nul does not make a.csv a device.
        fila("C:\\nul\\a.csv", w, false);
        // Linux rules reserve no names, so /tmp/nul is not a device.
        fila("/tmp/nul", platform::kReglasLinux, false);
    }
    void dispositivos() {
        QFETCH(QString, ruta);
        QFETCH(platform::ReglasRutas, reglas);
        QFETCH(bool, dispositivo);
        QCOMPARE(platform::nombraDispositivo(ruta, reglas), dispositivo);
    }

    // A workbook open in Excel cannot be replaced; the user is told to close it.
    void motivoAlReemplazar_data() {
        QTest::addColumn<qulonglong>("codigo");
        QTest::addColumn<QString>("dice");
        // These three codes share one piece of advice, to close the file in the other program;
        // each row name says what its code is taken to mean.
        QTest::newRow("compartido") << 32ULL << QStringLiteral("abierto en otro programa");
        QTest::newRow("bloqueado") << 33ULL << QStringLiteral("abierto en otro programa");
        QTest::newRow("acceso negado") << 5ULL << QStringLiteral("abierto en otro programa");
        QTest::newRow("disco lleno") << 112ULL << QStringLiteral("espacio");
        // A code with no message of its own falls back to one that quotes the number.
        QTest::newRow("otro") << 2ULL << QStringLiteral("error 2 de Windows");
    }
    void motivoAlReemplazar() {
        QFETCH(qulonglong, codigo);
        QFETCH(QString, dice);
        // The codes are kept as qulonglong in the table and narrowed to unsigned long for the
        // call.
        const QString motivo = platform::motivoRenombrarWindows(static_cast<unsigned long>(codigo));
        // Only a key phrase is required, so the wording around it can change.
        QVERIFY2(motivo.contains(dice), qPrintable(motivo));
    }

    // %LOCALAPPDATA% on Windows (a machine's own data: a roaming profile would copy a large
    // database at every logon), ~/.local/share on Linux, the user's folder without either.
    void carpetaDatos_data() {
        QTest::addColumn<QString>("sistema");
        QTest::addColumn<QString>("personal");
        QTest::addColumn<QString>("carpeta");
        QTest::newRow("Windows") << "C:/Users/Ana/AppData/Local"
                                 << "C:/Users/Ana"
                                 << "C:/Users/Ana/AppData/Local/TelpaVidu";
        QTest::newRow("Linux") << "/home/ana/.local/share"
                               << "/home/ana"
                               << "/home/ana/.local/share/TelpaVidu";
        // A profile on a server is used as given, without being resolved to a local drive.
        QTest::newRow("perfil en un servidor") << "//servidor/perfiles/ana/AppData/Local"
                                               << "//servidor/perfiles/ana"
                                               << "//servidor/perfiles/ana/AppData/Local/TelpaVidu";
        // A trailing slash on the system folder does not produce a doubled separator.
        QTest::newRow("barra final") << "C:/Users/Ana/AppData/Local/"
                                     << "C:/Users/Ana"
                                     << "C:/Users/Ana/AppData/Local/TelpaVidu";
        // An empty system folder falls back to the personal folder.
        QTest::newRow("sin carpeta del sistema") << ""
                                                 << "C:/Users/Ana"
                                                 << "C:/Users/Ana/TelpaVidu";
    }
    void carpetaDatos() {
        QFETCH(QString, sistema);
        QFETCH(QString, personal);
        QFETCH(QString, carpeta);
        // carpetaDatosEn works only on the strings it is given, so every row runs on any host.
        QCOMPARE(platform::carpetaDatosEn(sistema, personal), carpeta);
    }

    void carpetaDatosDelSistema() {
#ifdef Q_OS_WIN
        const QString local = qEnvironmentVariable("LOCALAPPDATA");
        QVERIFY(!local.isEmpty());
        // The comparison goes through mismaRuta with Windows rules, so Qt's forward slashes
        // against the native backslashes, or a difference in case, does not fail it.
        QVERIFY(platform::mismaRuta(platform::carpetaDatos(), local + QStringLiteral("\\TelpaVidu"),
                                    platform::kReglasWindows));
        // The default database sits directly in the data folder under the name
        // CasosTipicos.sqlite.
        QVERIFY(platform::mismaRuta(platform::rutaBaseDatosPredeterminada(),
                                    local + QStringLiteral("\\TelpaVidu\\CasosTipicos.sqlite"),
                                    platform::kReglasWindows));
#else
        QSKIP("the folder of Windows is checked on Windows (scripts/windows.sh --probar)");
#endif
    }
};

TELPA_PRUEBA(TestRutasWindows)
#include "TestRutasWindows.moc"
