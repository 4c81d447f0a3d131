/*
 * Feeds campaign files, written as CSV text or as xlsx workbooks, through campana::Proceso and
 * checks what it reads, refuses and warns about. Most tests build a file from lineaHormigon, a
 * valid concrete line in kCabecera order with at most one cell changed, and save it under a fresh
 * name with guardar. They then call revisar, which starts a process on a fixed clock, advances it
 * once and gathers the sections handed to alProcesar, the problems and the stop error into a
 * Revision. Tests that need the warnings, the summary or the command's streams drive the process
 * or campana::evaluarCampana themselves. All tests share one BaseTemporal created in initTestCase.
 */
#include "BaseTemporal.h"
#include "Dobles.h"
#include "RegistroPruebas.h"
#include "ZipCrudo.h"

#include "evaluation/ColumnasEncuesta.h"
#include "formats/HojaXlsx.h"
#include "formats/LibroXlsx.h"
#include "survey/Campana.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>

#include <QTest>

namespace {

// The survey columns in table order; the cells below follow it.
const QByteArray kCabecera = evaluation::nombresColumnasEncuesta().join(QLatin1Char(';')).toUtf8();

// A valid concrete line; `cambio` replaces one column's cell.
QByteArray lineaHormigon(const QByteArray& columna = {}, const QByteArray& valor = {}) {
    // Numbers use the form's notation: a point groups thousands and a comma marks decimals, so
    // "1.250,5" is read as 1250.5 and "1.500" as 1500, the values leeUnArchivoDeHojaDeCalculo
    // expects. The eight counts from "1.200" to "6" are matched as one run by avisaLoPocoUsual's
    // "sin tránsito" row, so a change to any of them must be mirrored there.
    QList<QByteArray> celdas{"13120",
                             "",
                             "av. irarrázaval",
                             "ÚNICA",
                             "los leones",
                             "pedro de valdivia",
                             "1.250,5",
                             "7,0",
                             "2",
                             "HORMIGÓN",
                             "REGULAR",
                             "3",
                             "2",
                             "2",
                             "3,5",
                             "4,0",
                             "MALO",
                             "0",
                             "0",
                             "0",
                             "5,1 a 10 mm",
                             "3 Medianamente Rugoso",
                             "1.200",
                             "30",
                             "10",
                             "5",
                             "1.500",
                             "40",
                             "12",
                             "6",
                             "Si"};
    // The header names give the index of the cell to change, so the cells must stay in kCabecera's
    // order; an empty column name leaves the line unchanged and valid.
    const QList<QByteArray> nombres = kCabecera.split(';');
    if (!columna.isEmpty())
        celdas[nombres.indexOf(columna)] = valor;
    return celdas.join(';');
}

// What a run of the campaign process found: the records, the problems' texts and their count.
struct Revision {
    QList<RegistroEncuesta> registros;
    // Line number of each section handed to alProcesar, in step with registros; the first line
    // after the header is 2.
    QList<qint64> numeros;
    QStringList problemas;
    // Count of all problems, which can exceed the texts in problemas: with 500 problems,
    // muchosProblemas expects 201 texts, the first 200 and one closing line for the rest.
    qint64 total = 0;
    // The sentence with which the reader stopped the run, such as a workbook over its shared-text
    // bound; empty when the file was read through.
    QString error;
};

} // namespace

class TestCampana : public QObject {
    Q_OBJECT

    BaseTemporal* base = nullptr;
    // Counter behind guardar's names c1.csv, c2.csv, …, so files written in one run never
    // overwrite each other in the shared folder.
    int archivos = 0;

    // Writes the bytes to a new file in the temporary folder and returns its path, or an empty
    // path when the file cannot be opened or is written short; the workbook tests pass "xlsx" as
    // the extension.
    QString guardar(const QByteArray& contenido, const char* extension = "csv") {
        const QString ruta =
            base->dir.filePath(QStringLiteral("c%1.%2").arg(++archivos).arg(extension));
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size())
            return {};
        return ruta;
    }

    // Runs one whole campaign check on a clock fixed at one moment, so date rules give the same
    // answers on any day. Each section reaching alProcesar is collected with its line number, and
    // the process is advanced once, only when iniciar accepts the file; confirmar is never called.
    // Problems and the error are read whether or not iniciar succeeded, so a file refused at the
    // start still reports why.
    Revision revisar(const QString& ruta) {
        Revision r;
        platform::RelojFijo reloj(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        campana::Proceso p(reloj, base->bd());
        // The callback captures r by reference; it runs only inside avanzar, before revisar
        // returns, and gives back an empty text for each section.
        p.alProcesar = [&](const campana::SeccionProcesada& s) {
            r.registros << s.registro;
            r.numeros << s.numero;
            return QString();
        };
        if (p.iniciar(ruta, false))
            p.avanzar();
        r.problemas = p.problemas().lineas();
        r.total = p.problemas().total();
        r.error = p.error();
        return r;
    }

private slots:
    // Created once and shared by every test of the class; deleted in cleanupTestCase.
    void initTestCase() { base = new BaseTemporal; }
    void cleanupTestCase() { delete base; }

    void leeUnArchivoDeHojaDeCalculo() {
        // BOM, CRLF, columns in another order, quotes around a field with the separator.
        QList<QByteArray> nombres = kCabecera.split(';');
        QList<QByteArray> celdas = lineaHormigon().split(';');
        // Swapping the first and last names in the header, and the same two cells in the line,
        // checks that cells are matched by header name, not by position.
        std::swap(nombres[0], nombres[30]);
        std::swap(celdas[0], celdas[30]);
        // The quoted field holds the separator; the expected calleCalz keeps it whole and
        // upper-cased.
        celdas[2] = "\"av. o'higgins; poniente\"";
        // The asphalt line also spells list entries in another case, "> 25 MM" and "2 algo
        // rugoso"; the reader is expected to store them as the list spells them, "> 25 mm" and "2
        // Algo Rugoso".
        const QByteArray asfalto = lineaHormigon("TipoPav", "asfalto")
                                       .replace("HORMIGÓN", "asfalto")
                                       .replace("5,1 a 10 mm", "> 25 MM")
                                       .replace("3 Medianamente Rugoso", "2 algo rugoso");
        QList<QByteArray> celdasAsf = asfalto.split(';');
        std::swap(celdasAsf[0], celdasAsf[30]);
        // A UTF-8 BOM leads the file, lines end in CRLF and an empty line closes it; with exactly
        // two sections and no problems expected, the empty line yields neither.
        const Revision l =
            revisar(guardar("\xEF\xBB\xBF" + nombres.join(';') + "\r\n" + celdas.join(';') +
                            "\r\n" + celdasAsf.join(';') + "\r\n\r\n"));
        QVERIFY2(l.problemas.isEmpty(), qPrintable(l.problemas.value(0) + l.error));
        QCOMPARE(l.registros.size(), 2);
        const RegistroEncuesta& h = l.registros.at(0);
        QCOMPARE(l.numeros.at(0), 2);
        QCOMPARE(h.idOficial, QStringLiteral("13120"));
        QCOMPARE(h.calleCalz, QStringLiteral("AV. O'HIGGINS; PONIENTE"));
        QCOMPARE(h.inicioTramo, QStringLiteral("LOS LEONES"));
        // "1.250,5" is read as 1250.5 and "1.500" as 1500.0: the point groups thousands, the comma
        // marks decimals.
        QCOMPARE(h.largTramo, 1250.5);
        QCOMPARE(h.vlPp, 1500.0);
        QVERIFY(h.hormigon);
        QVERIFY(h.locColect);
        // In both lines the class equals the leading digit of the roughness entry: 3 here, 2 for
        // the asphalt line.
        QCOMPARE(h.claseRugosidad, quint8(3));
        const RegistroEncuesta& a = l.registros.at(1);
        QVERIFY(!a.hormigon);
        QCOMPARE(a.ahuellam, QStringLiteral("> 25 mm"));
        QCOMPARE(a.coefAhuellamiento, 3.0f);
        QCOMPARE(a.rugosidad, QStringLiteral("2 Algo Rugoso"));
        QCOMPARE(a.claseRugosidad, quint8(2));
    }

    // The same section as Excel saves it: a workbook headed by the template's captions, with
    // numbers as numbers and a commune code that lost its leading zero; and "CSV" from a Spanish
    // Windows (Windows-1252, commas, captions in other case and without accents).
    void leeLoQueGuardaExcel() {
        // Each survey column is paired with celdas by index, so columnasEncuesta must list the
        // columns in the same order as kCabecera.
        const auto& columnas = evaluation::columnasEncuesta();
        QList<QByteArray> celdas = lineaHormigon("idOficial", "1101").split(';');
        formatos::LibroXlsx libro;
        const int h = libro.agregarHoja(QStringLiteral("Hoja1"));
        QStringList titulos;
        for (int c = 0; c < columnas.size(); ++c) {
            libro.texto(h, {1, c + 1}, columnas.at(c).titulo);
            // The CSV captions are the titles upper-cased and stripped of accents: NFD splits each
            // accented letter into its base and a combining mark, and removing \p{Mn} drops the
            // marks, so Á becomes A.
            titulos << columnas.at(c)
                           .titulo.toUpper()
                           .normalized(QString::NormalizationForm_D)
                           .remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
            const QString texto = QString::fromUtf8(celdas.at(c));
            bool numero = false;
            const double v = QString(texto).remove(u'.').replace(u',', u'.').toDouble(&numero);
            if (numero && columnas.at(c).tipo != evaluation::TipoColumna::Texto)
                libro.numero(h, {2, c + 1}, v);
            else
                libro.texto(h, {2, c + 1}, texto);
        }
        QByteArray ruta = guardar(libro.contenido(), "xlsx").toUtf8();
        const Revision x = revisar(QString::fromUtf8(ruta));
        QVERIFY2(x.problemas.isEmpty(), qPrintable(x.problemas.value(0) + x.error));

        QStringList csv;
        // Cells holding a comma, which separates the fields of this file, are quoted; "1.250,5"
        // goes out as "\"1.250,5\"".
        for (const QByteArray& c : celdas)
            csv << (c.contains(',') ? QLatin1Char('"') + QString::fromUtf8(c) + QLatin1Char('"')
                                    : QString::fromUtf8(c));
        // Windows-1252 writes Ú and Á as single bytes; the expected AV. IRARRÁZAVAL shows the
        // reader decodes them without UTF-8.
        QStringEncoder w1252("windows-1252");
        const Revision t =
            revisar(guardar(w1252.encode(titulos.join(u',') + "\r\n" + csv.join(u',') + "\r\n")));
        QVERIFY2(t.problemas.isEmpty(), qPrintable(t.problemas.value(0) + t.error));

        // The workbook and the CSV file must yield the same section.
        for (const Revision* r : {&x, &t}) {
            QCOMPARE(r->registros.size(), 1);
            QCOMPARE(r->registros.at(0).idOficial, QStringLiteral("01101"));
            QCOMPARE(r->registros.at(0).calleCalz, QStringLiteral("AV. IRARRÁZAVAL"));
            QCOMPARE(r->registros.at(0).largTramo, 1250.5);
            QCOMPARE(r->registros.at(0).vlFp, 1200.0);
        }
    }

    // Each row names the column whose cell is changed, the new value and a piece of the expected
    // problem text.
    void rechazaCeldasInvalidas_data() {
        QTest::addColumn<QByteArray>("columna");
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("comuna") << QByteArray("idOficial") << QByteArray("99999")
                                << "no es el código";
        QTest::newRow("dos decimales")
            << QByteArray("AnchoTramo") << QByteArray("7,25") << "más de un decimal";
        QTest::newRow("cero") << QByteArray("LargTramo") << QByteArray("0,0") << "no se acepta 0";
        QTest::newRow("entero con coma") << QByteArray("VLfp") << QByteArray("12,5") << "entero";
        QTest::newRow("negativo") << QByteArray("BUpp") << QByteArray("-3") << "no es un número";
        QTest::newRow("miles mal puestos")
            << QByteArray("VLpp") << QByteArray("1.50") << "no es un número";
        // Read as the form's field reads it: a point is never a decimal separator.
        QTest::newRow("punto decimal") << QByteArray("AnchoTramo") << QByteArray("7.5")
                                       << "los decimales se escriben con coma";
        QTest::newRow("grupo corto tras la coma")
            << QByteArray("LargTramo") << QByteArray("1.25,5") << "tres cifras";
        QTest::newRow("vacío") << QByteArray("NoLosas") << QByteArray("") << "falta el valor";
        QTest::newRow("lista") << QByteArray("baches") << QByteArray("7") << "no es una entrada";
        QTest::newRow("pistas") << QByteArray("NoPistas") << QByteArray("6") << "no es una entrada";
        QTest::newRow("pavimento")
            << QByteArray("TipoPav") << QByteArray("ADOQUÍN") << "HORMIGÓN o ASFALTO";
        QTest::newRow("losas de hormigón")
            << QByteArray("LargoLosas") << QByteArray("0") << "hormigón";
        QTest::newRow("loc colect") << QByteArray("LocColect") << QByteArray("Quizás") << "Si o No";
        QTest::newRow("NUL en un texto")
            << QByteArray("CalleCalz") << QByteArray("av. matta\0oculto", 16)
            << "«av. matta·oculto» tiene caracteres de control";
        QTest::newRow("texto más largo que el campo")
            << QByteArray("FinTramo") << QByteArray(150, 'x')
            << "«" + QString(60, u'x') + "…» tiene 150 caracteres; el máximo es 100";
        // What the form will not save, and what no urban street can have.
        QTest::newRow("sin calle")
            << QByteArray("CalleCalz") << QByteArray("") << "falta el valor; un tramo sin calle";
        // Blanks alone count as a missing value.
        QTest::newRow("fin en blanco")
            << QByteArray("FinTramo") << QByteArray("   ") << "falta el valor; un tramo sin calle";
        QTest::newRow("longitud imposible")
            << QByteArray("LargTramo") << QByteArray("125.000")
            << "Longitud del tramo: 125.000 m no es posible en una calle urbana (máximo "
               "10.000 m)";
        QTest::newRow("ancho imposible")
            << QByteArray("AnchoTramo") << QByteArray("0,1")
            << "Ancho de la calzada: 0,1 m no es posible en una calle urbana (mínimo 2 m)";
        // The traffic check works on a per-lane peak figure rather than the raw count, so 99.999
        // is reported as 50.028,5.
        QTest::newRow("tránsito imposible")
            << QByteArray("VLpp") << QByteArray("99.999")
            << "Tránsito en hora punta: 50.028,5 vehículos por hora y pista no es posible en "
               "una calle urbana (máximo 3.000 vehículos por hora y pista)";
    }
    void rechazaCeldasInvalidas() {
        QFETCH(QByteArray, columna);
        QFETCH(QByteArray, valor);
        QFETCH(QString, motivo);
        const Revision l = revisar(
            guardar(kCabecera + "\n" + lineaHormigon() + "\n" + lineaHormigon(columna, valor)));
        QCOMPARE(l.total, 1);
        QVERIFY2(l.problemas.first().startsWith(
                     QStringLiteral("línea 3, columna %1: ").arg(QString::fromUtf8(columna))),
                 qPrintable(l.problemas.first()));
        QVERIFY2(l.problemas.first().contains(motivo), qPrintable(l.problemas.first()));
        QCOMPARE(l.registros.size(), 1);
    }

    // Unusual values are told with their line and column, as the form asks about them, and
    // the line is still read.
    void avisaLoPocoUsual_data() {
        QTest::addColumn<QByteArray>("linea");
        QTest::addColumn<QStringList>("avisos");
        // The base line's length, 1.250,5 m, is over the 1.000 m bound, so its warning appears in
        // every row except the one that shortens the line.
        const QString largo = QStringLiteral("línea 2, columna LargTramo: Longitud del tramo: "
                                             "1.250,5 m es poco usual en una calle urbana (más "
                                             "de 1.000 m)");
        QTest::newRow("longitud") << lineaHormigon() << QStringList{largo};
        // Two slabs of 3 m cover 6 m of the 7 m carriageway, so the widths do not match.
        QTest::newRow("losas que no cubren el ancho")
            << lineaHormigon("AnchoLosas", "3,0")
            << QStringList{largo, QStringLiteral("línea 2, columna AnchoLosas: 2 losas de 3 m no "
                                                 "corresponden al ancho de la calzada (7 m)")};
        QTest::newRow("tránsito de punta")
            << lineaHormigon("VLpp", "4.000")
            << QStringList{largo, QStringLiteral("línea 2, columna VLpp: Tránsito en hora punta: "
                                                 "2.029 vehículos por hora y pista es poco usual "
                                                 "en una calle urbana (más de 1.800 vehículos por "
                                                 "hora y pista)")};
        // The length is cut to 120,0 to drop the length warning, and all eight counts are set to 0
        // by replacing their run in lineaHormigon's line; the run must match those cells exactly
        // or nothing is replaced.
        QTest::newRow("sin tránsito")
            << lineaHormigon("LargTramo", "120,0")
                   .replace(";1.200;30;10;5;1.500;40;12;6;", ";0;0;0;0;0;0;0;0;")
            << QStringList{QStringLiteral("línea 2: todos los conteos de tránsito son 0")};
    }
    // Drives the process itself instead of calling revisar because it reads avisos and resumen;
    // warnings must leave problems empty and the section counted.
    void avisaLoPocoUsual() {
        QFETCH(QByteArray, linea);
        platform::RelojFijo reloj(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        campana::Proceso p(reloj, base->bd());
        QVERIFY(p.iniciar(guardar(kCabecera + "\n" + linea), false));
        p.avanzar();
        QVERIFY2(p.problemas().vacio(), qPrintable(p.problemas().lineas().join(u'\n')));
        QCOMPARE(p.resumen().secciones, 1);
        QTEST(p.avisos().lineas(), "avisos");
    }

    // A section twice in one file would be stored twice: the second is refused with the line
    // of the first, its texts compared without case, accents or repeated blanks.
    void tramoRepetidoEnElArchivo() {
        // The second line differs from the first only by two blanks, a missing accent and the case
        // of the start, all of which the comparison ignores.
        const Revision l = revisar(guardar(
            kCabecera + "\n" + lineaHormigon() + "\n" +
            lineaHormigon("CalleCalz", "AV.  IRARRAZAVAL").replace("los leones", "Los Leones")));
        QCOMPARE(l.problemas, QStringList{QStringLiteral(
                                  "línea 3: repite el tramo de la línea 2 (la misma comuna, "
                                  "calle, calzada, inicio y fin)")});
    }

    // Columns are never guessed: each doubtful header is reported and no line is read.
    void encabezado_data() {
        QTest::addColumn<QByteArray>("cabecera");
        QTest::addColumn<QStringList>("problemas");
        QTest::newRow("falta") << QByteArray(kCabecera).replace(";Rugosidad", "")
                               << QStringList{QStringLiteral(
                                      "línea 1, columna Rugosidad: falta la columna (en la "
                                      "plantilla, «Apreciación visual»)")};
        // LONGITUD: is a caption taken as LargTramo, which already sits at field 7, so the added
        // field 32 repeats it.
        QTest::newRow("repetida, por su nombre y por su título")
            << QByteArray(kCabecera + ";LONGITUD:")
            << QStringList{QStringLiteral("línea 1, columna LONGITUD:: la columna LargTramo "
                                          "aparece dos veces (7 y 32)")};
        // The added field 32 matches no survey column by name or caption.
        QTest::newRow("desconocida")
            << QByteArray(kCabecera + ";Observaciones")
            << QStringList{QStringLiteral("línea 1, columna Observaciones: columna desconocida "
                                          "(campo 32): no es una columna de la encuesta")};
    }
    void encabezado() {
        QFETCH(QByteArray, cabecera);
        // The data line gets an extra x field; each case expects only its header problem and no
        // records, so no line is read once the header is refused.
        const Revision l = revisar(guardar(cabecera + "\n" + lineaHormigon() + ";x\n"));
        QTEST(l.problemas, "problemas");
        QVERIFY(l.registros.isEmpty());
    }

    // A workbook row is taken by its cells: a stray value in XFD, the last column, is named
    // without walking the 16 000 empty columns before it; a workbook beyond the reader's bounds
    // stops the run with the bound's sentence.
    void libroConValoresLejanos() {
        // Builds a sheet row from inline-string cells given without references, followed by extra
        // raw cell XML.
        const auto fila = [](int n, const QList<QByteArray>& celdas, const QByteArray& extra) {
            QByteArray x = "<row r=\"" + QByteArray::number(n) + "\">";
            for (const QByteArray& c : celdas)
                x += "<c t=\"inlineStr\"><is><t>" + c + "</t></is></c>";
            return x + extra + "</row>";
        };
        const QByteArray lejana = "<c r=\"XFD2\" t=\"inlineStr\"><is><t>nota</t></is></c>";
        const QString ruta = guardar(
            pruebas::zipCrudo(pruebas::libroSimple(fila(1, kCabecera.split(';'), {}) +
                                                   fila(2, lineaHormigon().split(';'), lejana) +
                                                   fila(3, lineaHormigon().split(';'), {}))),
            "xlsx");
        const Revision l = revisar(ruta);
        // The stray note is reported as a problem of row 2, not as a stop: error stays empty.
        QCOMPARE(l.problemas,
                 QStringList{"fila 2: hay un valor («nota») en la columna XFD, que no tiene "
                             "título"});
        QCOMPARE(l.error, QString());

        QByteArray textos;
        // The <= makes kMaximoTextos + 1 entries, one past the bound and the fewest that cross it.
        for (int i = 0; i <= formatos::HojaXlsx::kMaximoTextos; ++i)
            textos += "<si/>";
        const Revision bomba = revisar(guardar(
            pruebas::zipCrudo(pruebas::libroSimple(fila(1, kCabecera.split(';'), {}), textos)),
            "xlsx"));
        // A crossed bound stops the run with the error alone, and no section is read.
        QCOMPARE(bomba.error, QStringLiteral("el libro tiene más de 1.000.000 de textos "
                                             "compartidos; el máximo es 1.000.000"));
        QVERIFY(bomba.registros.isEmpty());
    }

    // A file refused midway by a bound of the reader says so first, then lists the problems
    // found before: fixing those alone would not make it readable.
    void problemasYLecturaDetenida() {
        const QString ruta =
            guardar(kCabecera + "\n" + lineaHormigon("AnchoTramo", "x") + "\n" +
                    QByteArray(formatos::LectorTabla::kMaximoColumnas, ';') + "\n");
        platform::RelojFijo reloj(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        QString salida, errores;
        QTextStream out(&salida), err(&errores);
        // evaluarCampana returns 2 here; its error stream is flushed before being split into
        // lines.
        QCOMPARE(campana::evaluarCampana({ruta, {}, false}, reloj, out, err, base->bd()), 2);
        err.flush();
        // The stop sentence comes first, and the earlier line's problem after it.
        QCOMPARE(errores.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({"No se guardó nada. la línea 3 tiene más de 16.384 campos; el "
                              "máximo es 16.384",
                              "línea 2, columna AnchoTramo: «x» no es un número válido"}));
    }

    // A file of many bad lines lists the first 200 problems, then how many more there were.
    void muchosProblemas() {
        QByteArray malas = kCabecera + "\n";
        // Each round adds a line with a two-decimal width and a line of one field, so 250 rounds
        // give 500 problems.
        for (int i = 0; i < 250; ++i)
            malas += lineaHormigon("AnchoTramo", "7,25") + "\nx\n";
        const Revision l = revisar(guardar(malas));
        QCOMPARE(l.total, 500);
        // 200 problems are listed, plus one line for the 300 left: 201 texts in all.
        QCOMPARE(l.problemas.size(), 201);
        QCOMPARE(l.problemas.at(1), QStringLiteral("línea 3: tiene 1 campo y el encabezado 31"));
        QCOMPARE(l.problemas.last(), QStringLiteral("y 300 problemas más"));
    }
};

TELPA_PRUEBA(TestCampana)
#include "TestCampana.moc"
