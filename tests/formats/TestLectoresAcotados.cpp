/*
 * Builds workbooks and delimited text files that sit exactly at, or one step past, a reader limit,
 * writes them into a temporary directory and checks what LectorTabla reports. Workbooks are
 * assembled as ParteZip lists by the pruebas helpers. Some have a part's declared size, checksum
 * or name altered after they are built, and then guardarZip saves them. Text files are written by
 * guardar. Both data-driven tests read through leer, which counts the rows delivered and returns
 * the reader's error, and then compare that error with a fragment of the expected sentence and the
 * count with the table's filas column.
 */
#include "RegistroPruebas.h"
#include "ZipCrudo.h"

#include "formats/HojaXlsx.h"
#include "formats/LectorTabla.h"
#include "formats/libro/Lectura.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using formatos::FilaTabla;
using formatos::HojaXlsx;
using formatos::LectorTabla;
using pruebas::ParteZip;

// Registers the part list as a Qt metatype so that QTest::addColumn<Partes> and QFETCH can store
// it in the data table.
Q_DECLARE_METATYPE(std::vector<pruebas::ParteZip>)

namespace {

using Partes = std::vector<ParteZip>;

// Concatenates pieza veces times into one buffer, reserving the whole size first so that a million
// repetitions do not keep reallocating. For example, repetir("<si/>", 3) gives <si/><si/><si/>,
// and a count of zero gives an empty array.
QByteArray repetir(const QByteArray& pieza, qint64 veces) {
    QByteArray r;
    r.reserve(qsizetype(pieza.size() * veces));
    for (qint64 i = 0; i < veces; ++i)
        r += pieza;
    return r;
}

// The cell of a shared string, and one of a row with an inline string.
QByteArray celdaTexto(int indice) {
    // For example, celdaTexto(0) gives <c t="s"><v>0</v></c>. The tests repeat it so that many
    // tiny cells each expand to the same long shared text.
    return "<c t=\"s\"><v>" + QByteArray::number(indice) + "</v></c>";
}

// The first part called `nombre`.
ParteZip& parte(Partes& partes, const std::string& nombre) {
    // Lets a test alter a part after libroSimple has built it. A missing name means the test
    // itself is wrong, so qFatal ends the run instead of returning.
    for (ParteZip& p : partes)
        if (p.nombre == nombre)
            return p;
    qFatal("no hay %s", nombre.c_str());
}

// Reads every row; the reader's error at the end (empty when all went well) and the rows read.
QString leer(const QString& ruta, qint64* filas = nullptr) {
    // A fresh reader for each file, so an error from an earlier file cannot leak into this one.
    LectorTabla lector;
    qint64 n = 0;
    // If abrir fails, no row is read, n stays 0 and the open error is returned.
    if (lector.abrir(ruta)) {
        FilaTabla f;
        // siguiente returns false both at the end and on a refusal, so n counts the rows delivered
        // before either; error() is what tells them apart.
        while (lector.siguiente(f))
            ++n;
    }
    // The count is optional; a null pointer skips it.
    if (filas)
        *filas = n;
    return lector.error();
}

} // namespace

// Files made to exhaust the readers: each is refused by the limit it crosses, with a sentence
// naming it, and one just at a limit is still read. Generated here, a few megabytes at most.
class TestLectoresAcotados : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Each call to ruta increments it, so every file written in the run gets a distinct name
    // inside dir, such as a1.xlsx and then a2.csv.
    int numero = 0;

    QString ruta(const char* extension) {
        return dir.filePath(QStringLiteral("a%1.%2").arg(++numero).arg(extension));
    }

    // Returns an empty string instead of the path when the open fails or fewer bytes are written
    // than the content holds, so the row cannot read a partial file.
    QString guardar(const QByteArray& contenido) {
        const QString r = ruta("csv");
        QFile f(r);
        if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size())
            return {};
        return r;
    }

private slots:
    // Each row pairs a package with the fragment expected in the error, or an empty string when
    // the file must read cleanly, and with the rows delivered first. Sizes come from the HojaXlsx,
    // LectorTabla and formatos::libro constants, so each boundary moves with its limit.
    void libro_data() {
        QTest::addColumn<Partes>("partes");
        QTest::addColumn<QString>("motivo"); // empty: read whole
        QTest::addColumn<qint64>("filas");   // read before the end or the refusal

        // A single row with one inline string keeps the sheet within every limit, so the shared
        // string table is what is tested.
        const QByteArray fila = "<row><c t=\"inlineStr\"><is><t>x</t></is></c></row>";
        QTest::newRow("un millón de textos compartidos, vacíos")
            << pruebas::libroSimple(fila, repetir("<si/>", HojaXlsx::kMaximoTextos)) << QString()
            << qint64(1);
        QTest::newRow("uno más")
            << pruebas::libroSimple(fila, repetir("<si/>", HojaXlsx::kMaximoTextos + 1))
            << QStringLiteral("el libro tiene más de 1.000.000 de textos compartidos; el máximo "
                              "es 1.000.000")
            << qint64(0);
        // One shared string exactly kMaximoCelda characters long. Repeated kMaximoCaracteresTextos
        // / kMaximoCelda + 1 times, the total passes the limit by less than one string.
        const QByteArray largo =
            "<si><t>" + QByteArray(LectorTabla::kMaximoCelda, 'x') + "</t></si>";
        QTest::newRow("textos compartidos que suman demasiado")
            << pruebas::libroSimple(
                   fila, repetir(largo,
                                 HojaXlsx::kMaximoCaracteresTextos / LectorTabla::kMaximoCelda + 1))
            << QStringLiteral("los textos compartidos del libro suman más de 16.000.000 de "
                              "caracteres; el máximo es 16.000.000")
            << qint64(0);
        // kMaximoFilas - 1 empty rows plus the data row make exactly kMaximoFilas rows, which is
        // accepted. Only the data row is counted as read.
        QTest::newRow("filas en blanco hasta el límite")
            << pruebas::libroSimple(repetir("<row/>", LectorTabla::kMaximoFilas - 1) + fila)
            << QString() << qint64(1);
        QTest::newRow("una fila más")
            << pruebas::libroSimple(repetir("<row/>", LectorTabla::kMaximoFilas) + fila)
            << QStringLiteral("la hoja tiene más de 1.048.576 filas; el máximo es 1.048.576")
            << qint64(0);
        // kMaximoColumnas cells without references take the columns in turn up to the last one,
        // the widest row allowed.
        QTest::newRow("16.384 celdas en una fila")
            << pruebas::libroSimple("<row r=\"1\">" +
                                    repetir("<c><v>1</v></c>", LectorTabla::kMaximoColumnas) +
                                    "</row>")
            << QString() << qint64(1);
        // The same column over and over: only a count stops it.
        QTest::newRow("más celdas que columnas")
            << pruebas::libroSimple("<row r=\"1\">" +
                                    repetir("<c r=\"A1\"/>", LectorTabla::kMaximoColumnas + 1) +
                                    "</row>")
            << QStringLiteral("la fila 1 tiene más de 16.384 celdas; el máximo es 16.384")
            << qint64(0);
        // XFE lies just past XFD. The first row is delivered before this reference is met, hence
        // one row read alongside the error.
        QTest::newRow("una celda después de XFD")
            << pruebas::libroSimple(fila + "<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row>")
            << QStringLiteral("la fila 2 tiene una celda más allá de la columna XFD") << qint64(1);
        // Each cell names the same long shared string: little XML, a great deal of text.
        QTest::newRow("una fila de demasiados caracteres")
            << pruebas::libroSimple("<row r=\"1\">" + repetir(celdaTexto(0), 33) + "</row>", largo)
            << QStringLiteral("la fila 1 tiene más de 1.048.576 caracteres; el máximo es "
                              "1.048.576")
            << qint64(0);
        // Each row of 32 references stays within the row limit but costs 32 * kMaximoCelda
        // characters of text. The sheet limit is therefore crossed partway through the 200 rows,
        // and the expected count is the number of whole rows that fit.
        QTest::newRow("una hoja de demasiados caracteres")
            << pruebas::libroSimple(repetir("<row>" + repetir(celdaTexto(0), 32) + "</row>", 200),
                                    largo)
            << QStringLiteral("la hoja tiene más de 200.000.000 de caracteres de texto; el máximo "
                              "es 200.000.000")
            << qint64(HojaXlsx::kMaximoCaracteresHoja / (32 * LectorTabla::kMaximoCelda));
        // The second row's inline string holds 9 MiB of x, past the 8 MB row limit, so only the
        // first row comes out.
        QTest::newRow("una fila de más de 8 MB")
            << pruebas::libroSimple(fila + "<row><c t=\"inlineStr\"><is><t>" +
                                    QByteArray(9 * 1024 * 1024, 'x') + "</t></is></c></row>")
            << QStringLiteral("tiene una fila de más de 8 MB; el máximo es 8 MB") << qint64(1);
        // Little text, but a node of pugixml for every four bytes.
        QTest::newRow("XML cuyo árbol no cabe")
            << pruebas::libroSimple("<row r=\"1\">" + repetir("<x/>", 800'000) + "</row>")
            << QStringLiteral("necesitaría más de 96 MB de memoria para leerse; el máximo es "
                              "96 MB")
            << qint64(0);

        // Only the declared uncompressed size is raised to 600 MiB while the data stay tiny; the
        // refusal is expected from the declared size, with no row read.
        Partes hojaGrande = pruebas::libroSimple(fila);
        parte(hojaGrande, "xl/worksheets/sheet1.xml").tamano = 600u * 1024u * 1024u;
        QTest::newRow("una hoja que dice medir más de 512 MB")
            << hojaGrande
            << QStringLiteral("la parte xl/worksheets/sheet1.xml del libro mide más de 512 MB "
                              "sin comprimir; el máximo es 512 MB")
            << qint64(0);
        // The directory believed, the stream would be parsed to its end.
        Partes hojaMiente = pruebas::libroSimple(repetir(fila, 20'000));
        // 20 000 rows compressed behind a declared size of 1000 bytes must end with the
        // damaged-file message and no row delivered.
        parte(hojaMiente, "xl/worksheets/sheet1.xml").tamano = 1000;
        QTest::newRow("una hoja que se infla más de lo que dice")
            << hojaMiente << QStringLiteral("(el archivo está dañado)") << qint64(0);
        Partes libroGrande = pruebas::libroSimple(fila);
        // The workbook part is read whole rather than row by row and has its own 32 MB limit,
        // checked here against a declared 40 MiB.
        parte(libroGrande, "xl/workbook.xml").tamano = 40u * 1024u * 1024u;
        QTest::newRow("una parte leída entera que dice medir más de 32 MB")
            << libroGrande
            << QStringLiteral("la parte xl/workbook.xml del libro mide más de 32 MB sin "
                              "comprimir; el máximo es 32 MB")
            << qint64(0);
        Partes libroMiente = pruebas::libroSimple(fila);
        // Ten bytes fewer are declared than the data hold, so inflating overruns the declared size
        // and the part is reported as not decompressable.
        parte(libroMiente, "xl/workbook.xml").tamano -= 10;
        QTest::newRow("una parte leída entera más larga de lo que dice")
            << libroMiente << QStringLiteral("xl/workbook.xml del libro no se puede descomprimir")
            << qint64(0);
        Partes sumaMala = pruebas::libroSimple(fila);
        // Flipping the lowest bit of the stored CRC-32 leaves the data intact but makes the check
        // fail after inflating, with the same message.
        parte(sumaMala, "xl/workbook.xml").crc ^= 1;
        QTest::newRow("una parte cuya suma de comprobación no coincide")
            << sumaMala << QStringLiteral("xl/workbook.xml del libro no se puede descomprimir")
            << qint64(0);

        // Which of two entries of one name a lookup finds is not defined: neither is read.
        Partes repetida = pruebas::libroSimple(fila);
        // A second sheet1.xml with two rows, appended after the one libroSimple made.
        repetida.push_back(
            pruebas::parteZip("xl/worksheets/sheet1.xml",
                              pruebas::inicioHoja() + repetir(fila, 2) + pruebas::finHoja()));
        QTest::newRow("dos partes de un nombre")
            << repetida
            << QStringLiteral("el paquete tiene dos partes llamadas «xl/worksheets/sheet1.xml»: "
                              "el archivo está dañado o fue alterado")
            << qint64(0);
        Partes mayusculas = pruebas::libroSimple(fila);
        // XL/Workbook.xml, inserted first, differs from xl/workbook.xml only in case. The expected
        // message names the entry that comes later in the package.
        mayusculas.insert(mayusculas.begin(), pruebas::parteZip("XL/Workbook.xml", "<workbook/>"));
        QTest::newRow("dos partes que solo difieren en mayúsculas")
            << mayusculas << QStringLiteral("dos partes llamadas «xl/workbook.xml»") << qint64(0);
        Partes muchas = pruebas::libroSimple(fila);
        // kMaximoEntradas empty parts on top of those libroSimple made pass the limit, however
        // many parts the simple workbook has.
        for (int i = 0; i < formatos::libro::kMaximoEntradas; ++i)
            muchas.push_back(pruebas::parteZip("x/" + std::to_string(i), {}, false));
        QTest::newRow("más de 10.000 partes")
            << muchas
            << QStringLiteral("el paquete tiene más de 10.000 partes; el máximo es 10.000")
            << qint64(0);
    }

    // Saves the parts as a zip, reads it with leer and expects either a clean read or an error
    // containing the fragment. The row count is checked in both cases, so a refusal must also
    // happen at the right row.
    void libro() {
        QFETCH(Partes, partes);
        QFETCH(QString, motivo);
        const QString r = ruta("xlsx");
        QVERIFY(pruebas::guardarZip(r, partes));
        qint64 filas = 0;
        const QString error = leer(r, &filas);
        if (motivo.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.contains(motivo), qPrintable(error));
        QTEST(filas, "filas");
    }

    // A row holds its cells by column: a value in XFD costs one cell, and cells written out of
    // order or twice come out in order, the last one written kept.
    void celdasDispersas() {
        const QString r = ruta("xlsx");
        QVERIFY(pruebas::guardarZip(
            r, pruebas::libroSimple("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFD1\" "
                                    "t=\"inlineStr\"><is><t>z</t></is></c></row>"
                                    "<row r=\"2\"><c r=\"C2\"><v>3</v></c><c r=\"A2\"><v>1</v>"
                                    "</c><c r=\"C2\"><v>4</v></c><c><v>5</v></c></row>")));
        LectorTabla lector;
        QVERIFY2(lector.abrir(r), qPrintable(lector.error()));
        FilaTabla f;
        QVERIFY(lector.siguiente(f));
        // The row is sized to its highest present column, so a value in XFD makes size() equal
        // kMaximoColumnas while only two cells are stored.
        QCOMPARE(f.celdas.size(), LectorTabla::kMaximoColumnas);
        QCOMPARE(f.celdas.presentes().size(), 2);
        QCOMPARE(f.celdas.at(0), QStringLiteral("1"));
        QCOMPARE(f.celdas.value(LectorTabla::kMaximoColumnas - 1), QStringLiteral("z"));
        // An absent column reads as an empty string through value().
        QCOMPARE(f.celdas.value(100), QString());
        QVERIFY(lector.siguiente(f));
        // The cell after the last C2 has no reference: it is D2.
        QCOMPARE(f.celdas, QStringList({"1", "", "4", "5"}));
        // After the last row, siguiente returns false with an empty error, which distinguishes the
        // end from a refusal.
        QVERIFY(!lector.siguiente(f));
        QCOMPARE(lector.error(), QString());
    }

    // Each text file starts with a header line, a, which counts as a row, followed by the line
    // under test.
    void texto_data() {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<qint64>("filas");
        QTest::newRow("línea al límite")
            << QByteArray("a\n" + QByteArray(LectorTabla::kMaximoRegistro, 'x') + "\n") << QString()
            << qint64(2);
        QTest::newRow("línea de un carácter más")
            << QByteArray("a\n" + QByteArray(LectorTabla::kMaximoRegistro + 1, 'x') + "\n")
            << QStringLiteral("la línea 2 tiene más de 1.048.576 caracteres; el máximo es "
                              "1.048.576")
            << qint64(1);
        // A quoted field goes on over lines: the record is what is bounded.
        QTest::newRow("campo entre comillas que no termina")
            << QByteArray("a\n\"" + repetir("x\n", LectorTabla::kMaximoRegistro / 2 + 1))
            << QStringLiteral("la línea 2 tiene más de 1.048.576 caracteres") << qint64(1);
        // kMaximoColumnas - 1 semicolons followed by z give exactly kMaximoColumnas fields, just
        // as two separators give three fields.
        QTest::newRow("16.384 campos")
            << QByteArray("a\n" + QByteArray(LectorTabla::kMaximoColumnas - 1, ';') + "z\n")
            << QString() << qint64(2);
        QTest::newRow("un campo más")
            << QByteArray("a\n" + QByteArray(LectorTabla::kMaximoColumnas, ';') + "z\n")
            << QStringLiteral("la línea 2 tiene más de 16.384 campos; el máximo es 16.384")
            << qint64(1);
        // The header plus kMaximoFilas - 1 lines is exactly kMaximoFilas rows, all delivered.
        QTest::newRow("filas hasta el límite")
            << QByteArray("a\n" + repetir("1\n", LectorTabla::kMaximoFilas - 1)) << QString()
            << qint64(LectorTabla::kMaximoFilas);
        // Blank lines count: each costs reading.
        QTest::newRow("una fila más, en blanco")
            << QByteArray("a\n" + repetir("1\n", LectorTabla::kMaximoFilas - 1) + ";\n")
            << QStringLiteral("el archivo tiene más de 1.048.576 filas; el máximo es 1.048.576")
            << qint64(LectorTabla::kMaximoFilas);
    }

    void texto() {
        QFETCH(QByteArray, contenido);
        QFETCH(QString, motivo);
        qint64 filas = 0;
        // If guardar could not write the file, leer receives an empty path.
        const QString error = leer(guardar(contenido), &filas);
        if (motivo.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.contains(motivo), qPrintable(error));
        QTEST(filas, "filas");
    }
};

TELPA_PRUEBA(TestLectoresAcotados)
#include "TestLectoresAcotados.moc"
