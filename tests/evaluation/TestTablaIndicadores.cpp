/*
 * Tests how a table of indicators with BNA, BC and TIR columns is read from a file, checked,
 * imported into IndicesModificados with its origin recorded, and exported again. The helpers build
 * a full table as text (tablaCompleta), write it to a temporary file with CRLF line ends
 * (escribir) and count rows with SQL on the temporary database (contar). Each test opens its own
 * BaseTemporal, goes through importarIndicadores, leerTablaIndicadores, exportarIndicadores or the
 * ordenIndicadores command, then checks what the evaluation, the origin record and the tables
 * hold. Faulty files and refused sources are checked to leave the illustrative seed in place and
 * take no backup.
 */
#include "BaseTemporal.h"
#include "Dobles.h"
#include "FixturaDatos.h"
#include "RegistroPruebas.h"
#include "SalidaPruebas.h"

#include "db/Consulta.h"
#include "db/Respaldo.h"
#include "evaluation/Evaluacion.h"
#include "evaluation/TablaIndicadores.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace evaluation;
using fixtura::tramoHormigon;

namespace {

// Fixed import time; it comes back as 12-12-2026 in the origin text checked after an import.
const QDateTime kMomento(QDate(2026, 12, 12), QTime(10, 30));
// Source given to official imports; the origin record must return it unchanged.
const QString kFuente = QStringLiteral("Resolución Exenta N° 123 de 2026");
// Origin text while the seed table is in use, expected again after any refused import or any
// re-import of the seed.
const QString kIlustrativos =
    QStringLiteral("Indicadores ilustrativos: no usar en una postulación real");
// Header in the order tablaCompleta writes its fields.
const QString kCabecera =
    QStringLiteral("NomPolitica;idCasoTipico;IdenticoCT;AnoPolitica;BNA;BC;TIR");

// A complete table as a Spanish spreadsheet saves it: every key with the three policies, the
// key 1140 with BÁSICA given the values of `fila1140`.
QStringList tablaCompleta(const QString& fila1140 = QStringLiteral("9.876,5;3,25;17,5")) {
    QStringList lineas{kCabecera};
    for (const QString& clave : clavesCasoTipico())
        for (qsizetype p = 0; p < politicas().size(); ++p) {
            // Every other row gets BNA 100 + p (100, 101 or 102 by policy), BC 1,5 and an empty
            // TIR, so a blank TIR must be accepted.
            const QString valores = clave == QLatin1String("1140") && p == 0
                                        ? fila1140
                                        : QStringLiteral("%1;1,5;").arg(100 + p);
            // The two-argument arg fills %1 with the policy and both %2 with the key, the next
            // fills %3 with p + 1, so idCasoTipico is the key followed by the policy number (1140
            // with BÁSICA gives 11401) and IdenticoCT is the bare key.
            lineas << QStringLiteral("%1;%2%3;%2;2026;%4")
                          .arg(politicas().at(p), clave)
                          .arg(p + 1)
                          .arg(valores);
        }
    return lineas;
}

QString escribir(const QTemporaryDir& dir, const QStringList& lineas,
                 const QString& nombre = QStringLiteral("oficial.csv")) {
    // The path is returned whether or not the file opened; a second call with the default name
    // overwrites oficial.csv in the same folder.
    const QString ruta = dir.filePath(nombre);
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly))
        f.write((lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return ruta;
}

int contar(const QString& sentencia) {
    db::Consulta q(BaseTemporal::bd(), sentencia);
    // Gives the first column of the first row as an int, or -1 when the query fails or returns no
    // row.
    return q.ejecutar() && q.siguiente() ? q.valor(0).toInt() : -1;
}

} // namespace

class TestTablaIndicadores : public QObject {
    Q_OBJECT

private slots:
    void clavesDeLaEvaluacion() {
        // 4 traffic classes x 3 heavy classes x (5 concrete conditions + 4 x 2 asphalt ones).
        QCOMPARE(clavesCasoTipico().size(), 4 * 3 * (5 + 8));
        QVERIFY(clavesCasoTipico().contains(QStringLiteral("4350")));
        QVERIFY(clavesCasoTipico().contains(QStringLiteral("1112")));
        QVERIFY(!clavesCasoTipico().contains(QStringLiteral("1151")));
    }

    // The seed says it is illustrative; an import changes what the next evaluation reads, and
    // the table in use records where it came from.
    void importarCambiaLaEvaluacion() {
        BaseTemporal base;
        QCOMPARE(textoOrigenIndicadores(base.bd()),
                 QStringLiteral("Indicadores ilustrativos: no usar en una postulación real"));
        const Evaluacion antes = evaluar(tramoHormigon(), QStringLiteral("13101"), base.bd());
        QVERIFY2(antes.ok(), qPrintable(antes.error));
        // The evaluated stretch falls on key 1140, which is why tablaCompleta lets that key with
        // BÁSICA carry its own values.
        QCOMPARE(antes.resultado->claveCasoTipo, QStringLiteral("1140"));

        QTemporaryDir dir;
        const QString ruta = escribir(dir, tablaCompleta());
        // Source and time are fixed so the origin text checked below can be compared exactly.
        const ImportacionIndicadores r = importarIndicadores(ruta, kFuente, kMomento, base.bd());
        QVERIFY2(r.ok(), qPrintable(r.error + r.problemas.join(QLatin1Char('\n'))));
        // 156 keys × 3 policies.
        QCOMPARE(r.filas, 468);
        // A server is backed up by its own tools.
        QCOMPARE(QFile::exists(r.respaldo), db::motor(base.bd()) == db::Motor::SQLite);

        const Evaluacion despues = evaluar(tramoHormigon(), QStringLiteral("13101"), base.bd());
        QVERIFY2(despues.ok(), qPrintable(despues.error));
        // 9.876,5 is read with the point as thousands separator and the comma as decimal mark:
        // 9876.5; 3,25 and 17,5 are read the same way.
        QCOMPARE(despues.resultado->bna, 9876.5);
        QCOMPARE(despues.resultado->bc, 3.25);
        QCOMPARE(despues.resultado->tir, std::optional<double>(17.5));
        QVERIFY(despues.resultado->bna != antes.resultado->bna);

        // The date comes from kMomento and the file is named without its folder.
        QCOMPARE(textoOrigenIndicadores(base.bd()),
                 QStringLiteral("Indicadores: Resolución Exenta N° 123 de 2026 (importada el "
                                "12-12-2026, archivo oficial.csv)"));
        OrigenIndicadores o;
        QString error;
        QVERIFY(leerOrigenIndicadores(base.bd(), &o, &error));
        QCOMPARE(o.filas, 468);
        // 64 characters, the length of a SHA-256 digest written in hexadecimal.
        QCOMPARE(o.sha256.size(), 64);
        QCOMPARE(o.fuente, kFuente);
    }

    // The shipped table stays illustrative however it comes back: exported and imported again
    // as a workbook or as text, over an official table, with or without a source given.
    void tablaIlustrativaSigueIlustrativa_data() {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("fuente");
        QTest::newRow("libro sin fuente") << QStringLiteral("ilustrativa.xlsx") << QString();
        QTest::newRow("texto con fuente") << QStringLiteral("ilustrativa.csv") << kFuente;
    }
    void tablaIlustrativaSigueIlustrativa() {
        QFETCH(QString, nombre);
        QFETCH(QString, fuente);
        BaseTemporal base;
        QTemporaryDir dir;
        // The seed is exported before any import, so the file holds the illustrative table.
        const QString ruta = dir.filePath(nombre);
        QString error;
        QVERIFY2(exportarIndicadores(pruebas::salida(ruta), base.bd(), &error), qPrintable(error));
        QVERIFY(leerTablaIndicadores(ruta).ilustrativa);
        // An official table is imported first, so the re-import below replaces a table that is not
        // illustrative.
        QVERIFY(
            importarIndicadores(escribir(dir, tablaCompleta()), kFuente, kMomento, base.bd()).ok());
        QVERIFY(textoOrigenIndicadores(base.bd()).contains(kFuente));

        // With no source or with kFuente, the origin row ends with Ilustrativa 1 and a NULL
        // Fuente: a given source is not kept.
        const ImportacionIndicadores r = importarIndicadores(ruta, fuente, kMomento, base.bd());
        QVERIFY2(r.ok(), qPrintable(r.error + r.rechazo + r.problemas.join(QLatin1Char('\n'))));
        QVERIFY(r.ilustrativa);
        QCOMPARE(textoOrigenIndicadores(base.bd()), kIlustrativos);
        QCOMPARE(contar(QStringLiteral("SELECT count(*) FROM OrigenIndicadores"
                                       " WHERE Ilustrativa = 1 AND Fuente IS NULL")),
                 1);
        // Only the text export is edited line by line here; the workbook row ends.
        if (!nombre.endsWith(QLatin1String(".csv")))
            return;
        // One changed figure makes it another table.
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Splitting on CRLF leaves an empty entry after the final line end; it is removed before
        // writing, since escribir adds its own.
        QStringList lineas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        f.close();
        // Only field 5 of the first data row changes, to a well-formed value, so the content alone
        // decides that the table is no longer illustrative.
        QStringList campos = lineas[1].split(u';');
        campos[5] = QStringLiteral("9,99");
        lineas[1] = campos.join(u';');
        lineas.removeAll(QString());
        QVERIFY(!leerTablaIndicadores(escribir(dir, lineas)).ilustrativa);
    }

    // Any other table needs a source that can be shown; without one nothing changes.
    void tablaOficialPideSuFuente_data() {
        QTest::addColumn<QString>("fuente");
        QTest::addColumn<QString>("rechazo");
        QTest::newRow("sin fuente") << QString() << QStringLiteral("indique de dónde proviene");
        QTest::newRow("en blanco")
            << QStringLiteral("   ") << QStringLiteral("indique de dónde proviene");
        // 201 characters, one past the limit of 200 named in the message.
        QTest::newRow("larga") << QString(201, u'x') << QStringLiteral("el máximo es 200");
        QTest::newRow("dos líneas")
            << QStringLiteral("Resolución 1\nde 2026") << QStringLiteral("saltos de línea");
    }
    void tablaOficialPideSuFuente() {
        QFETCH(QString, fuente);
        QFETCH(QString, rechazo);
        BaseTemporal base;
        QTemporaryDir dir;
        const ImportacionIndicadores r =
            importarIndicadores(escribir(dir, tablaCompleta()), fuente, kMomento, base.bd());
        QVERIFY(!r.ok());
        QVERIFY2(r.rechazo.contains(rechazo), qPrintable(r.rechazo));
        // No backup path is set when the source is refused.
        QVERIFY(r.respaldo.isEmpty());
        QCOMPARE(textoOrigenIndicadores(base.bd()), kIlustrativos);
        // 3,25 is the BC tablaCompleta gives row 11401, so a count of 0 shows the file's values
        // never reached the table.
        QCOMPARE(contar(QStringLiteral("SELECT count(*) FROM IndicesModificados"
                                       " WHERE idCasoTipico = '11401' AND BC = 3.25")),
                 0);

        // The command says so and ends with status 1.
        QString salida, errores;
        QTextStream out(&salida), err(&errores);
        const platform::RelojFijo reloj(kMomento);
        // Same import through the command with a fixed clock; it returns 1 and writes the reason
        // to the error stream.
        QCOMPARE(ordenIndicadores(QStringLiteral("importar"), escribir(dir, tablaCompleta()),
                                  fuente, reloj, out, err, base.bd()),
                 1);
        QVERIFY2(errores.contains(rechazo), qPrintable(errores));
    }

    // A faulty file changes nothing, takes no backup, and says what is wrong where.
    void archivoConProblemasNoCambiaNada_data() {
        QTest::addColumn<QStringList>("lineas");
        QTest::addColumn<QStringList>("problemas");
        QStringList falta = tablaCompleta();
        // Removes the row of key 1140 with BÁSICA (idCasoTipico 11401); the pattern has to match
        // the whole line.
        falta.removeAt(falta.indexOf(QRegularExpression(QStringLiteral("BÁSICA;11401;.*"))));
        QTest::newRow("falta una clave")
            << falta << QStringList{"falta el caso tipo 1140 con la política BÁSICA"};
        QStringList repetida = tablaCompleta();
        repetida << repetida.at(1);
        QTest::newRow("repetida") << repetida
                                  << QStringList{"línea 470: repite el caso tipo 11101 con la "
                                                 "política BÁSICA (línea 2)"};
        QTest::newRow("valores malos")
            << tablaCompleta(QStringLiteral("abc;0.24;"))
            << QStringList{
                   "línea 11, columna BNA: «abc» no es un número",
                   "línea 11, columna BC: «0.24» usa punto decimal; escriba los decimales con coma",
                   "falta el caso tipo 1140 con la política BÁSICA"};
        // An empty BC is refused while the empty TIR of every other row is accepted.
        QTest::newRow("B/C vacío") << tablaCompleta(QStringLiteral("1;;2"))
                                   << QStringList{"línea 11, columna BC: falta el valor",
                                                  "falta el caso tipo 1140 con la política "
                                                  "BÁSICA"};
        QStringList otra = tablaCompleta();
        otra << QStringLiteral("ECONÓMICA;11101;;;1;1;") << QStringLiteral("BÁSICA;1160;;;1;1;");
        QTest::newRow("política y caso tipo ajenos")
            << otra
            << QStringList{"línea 470, columna NomPolitica: «ECONÓMICA» no es una política "
                           "(BÁSICA, INTERMEDIA, REPAVIMENTACIÓN)",
                           "línea 471, columna idCasoTipico: «1160» no es un caso tipo "
                           "que la evaluación forme seguido de la referencia de política"};
        QStringList sinTir = tablaCompleta();
        // Header with BC twice and no TIR; only the two header problems are expected, none for the
        // 468 rows.
        sinTir[0] = QStringLiteral("NomPolitica;idCasoTipico;BNA;BC;BC");
        QTest::newRow("columnas") << sinTir
                                  << QStringList{"línea 1, columna BC: la columna aparece dos "
                                                 "veces",
                                                 "línea 1: falta la columna TIR"};
    }
    void archivoConProblemasNoCambiaNada() {
        QFETCH(QStringList, lineas);
        QFETCH(QStringList, problemas);
        BaseTemporal base;
        // Sum of BNA before the import, compared afterwards to show that no row changed.
        const int bnaAntes = contar(QStringLiteral("SELECT sum(BNA) FROM IndicesModificados"));
        QTemporaryDir dir;
        const ImportacionIndicadores r =
            importarIndicadores(escribir(dir, lineas), kFuente, kMomento, base.bd());
        QCOMPARE(r.problemas, problemas);
        QVERIFY(r.respaldo.isEmpty());
        // The backup folder for this database does not exist either.
        QVERIFY(!QDir(db::carpetaRespaldos(base.ruta)).exists());
        QCOMPARE(contar(QStringLiteral("SELECT sum(BNA) FROM IndicesModificados")), bnaAntes);
        QCOMPARE(contar(QStringLiteral("SELECT Ilustrativa FROM OrigenIndicadores")), 1);
    }

    // A file of many faulty lines lists the first 200 problems, then how many more there were,
    // as the campaign does: neither a million texts in memory nor a listing nobody reads.
    void muchosProblemas() {
        BaseTemporal base;
        QStringList lineas = tablaCompleta();
        // 300 extra lines × 4 problems each (policy, key, BNA «x», BC «y») = 1200.
        for (int i = 0; i < 300; ++i) // four problems each
            lineas << QStringLiteral("ECONÓMICA;1160;;;x;y;");
        QTemporaryDir dir;
        const QString ruta = escribir(dir, lineas);
        const LecturaIndicadores l = leerTablaIndicadores(ruta);
        QCOMPARE(l.totalProblemas, 1200);
        // 200 problems plus one line counting the other 1000, written with a thousands point.
        QCOMPARE(l.problemas.size(), 201);
        QCOMPARE(l.problemas.first(),
                 QStringLiteral("línea 470, columna NomPolitica: «ECONÓMICA» no es una política "
                                "(BÁSICA, INTERMEDIA, REPAVIMENTACIÓN)"));
        QCOMPARE(l.problemas.last(), QStringLiteral("y 1.000 problemas más"));

        const platform::RelojFijo reloj(kMomento);
        QString salida, errores;
        QTextStream s(&salida), e(&errores);
        // No source is given; the command still fails on the file's problems and returns 1.
        QCOMPARE(ordenIndicadores(QStringLiteral("importar"), ruta, {}, reloj, s, e, base.bd()), 1);
        s.flush();
        // Flushed so both strings hold everything the command wrote before they are read.
        e.flush();
        // Empty parts are skipped so a trailing newline adds no line.
        const QStringList impresas = errores.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(impresas.size(), 202); // the heading, 200 problems, the rest counted
        QCOMPARE(impresas.last(), QStringLiteral("y 1.000 problemas más"));
        QCOMPARE(contar(QStringLiteral("SELECT Ilustrativa FROM OrigenIndicadores")), 1);
    }

    // Rows that are each sound still may not fill memory: a table beyond the bound is refused.
    void demasiadasFilas() {
        QStringList lineas{kCabecera};
        // Runs to kMaximoFilasIndicadores inclusive, one row past the bound; each idCasoTipico
        // differs, so no row repeats another.
        for (qint64 i = 0; i <= kMaximoFilasIndicadores; ++i)
            lineas << QStringLiteral("BÁSICA;1140%1;;;1;1;").arg(i);
        QTemporaryDir dir;
        const LecturaIndicadores l = leerTablaIndicadores(escribir(dir, lineas));
        QCOMPARE(l.error, QStringLiteral("la tabla tiene más de 100.000 filas; el máximo es "
                                         "100.000 (una tabla completa tiene 468)"));
    }

    // What is exported imports again to the same table, as workbook and as text.
    void exportarEImportar_data() {
        QTest::addColumn<QString>("nombre");
        QTest::newRow("libro") << QStringLiteral("tabla.xlsx");
        QTest::newRow("texto") << QStringLiteral("tabla.csv");
    }
    void exportarEImportar() {
        QFETCH(QString, nombre);
        BaseTemporal base;
        QTemporaryDir dir;
        // The official table is imported first, so the snapshot holds tablaCompleta's values.
        QVERIFY(
            importarIndicadores(escribir(dir, tablaCompleta()), kFuente, kMomento, base.bd()).ok());
        // Snapshot of IndicesModificados as one text line per row with every column joined by |,
        // in a fixed order, so two snapshots are equal only when every value matches.
        const auto tabla = [] {
            QStringList filas;
            db::Consulta q(BaseTemporal::bd(),
                           QStringLiteral("SELECT * FROM IndicesModificados"
                                          " ORDER BY idCasoTipico, NomPolitica"));
            if (q.ejecutar())
                while (q.siguiente()) {
                    QStringList f;
                    for (int i = 0; i < q.columnas(); ++i)
                        f << q.valor(i).toString();
                    filas << f.join(QLatin1Char('|'));
                }
            return filas;
        };
        const QStringList antes = tabla();
        const QString ruta = dir.filePath(nombre);
        QString error;
        QVERIFY2(exportarIndicadores(pruebas::salida(ruta), base.bd(), &error), qPrintable(error));
        const ImportacionIndicadores r = importarIndicadores(ruta, kFuente, kMomento, base.bd());
        QVERIFY2(r.ok(), qPrintable(r.error + r.problemas.join(QLatin1Char('\n'))));
        QCOMPARE(tabla(), antes);
    }
};

TELPA_PRUEBA(TestTablaIndicadores)
#include "TestTablaIndicadores.moc"
