/*
 * Tests LectorTabla, which reads rows from CSV text files and from xlsx workbooks. Text cases
 * write raw bytes into a temporary folder. Workbook cases build their XML parts with libro() and
 * pack them with libzip in escribirZip. Every test opens a path, pulls rows with siguiente until
 * it returns false, and checks each row's number and cells, then error(), descripcion() and the
 * other reports. The cases cover detection of the encoding and separator, quoting, limits,
 * refusals, numbers shown as a spreadsheet would show them, the choice of sheet, and the
 * comparison keys.
 */
#include "RegistroPruebas.h"

#include "formats/LectorTabla.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <map>
#include <string>

using formatos::FilaTabla;
using formatos::LectorTabla;

namespace {

using Filas = QList<QPair<qint64, QStringList>>;
using Hojas = QList<std::array<std::string, 3>>; // name, state, rows

// Encodes the text with the given encoding, writing the encoding's byte-order mark first when
// marca is set.
QByteArray codificar(const QString& texto, QStringEncoder::Encoding codificacion, bool marca) {
    QStringEncoder e(codificacion,
                     marca ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return e.encode(texto);
}

// A workbook with the given parts, stored without compression so a test can cut it short.
bool escribirZip(const QString& ruta, const std::map<std::string, std::string>& partes) {
    // zip_open writes libzip's error code into e. ZIP_TRUNCATE replaces any archive already at the
    // path.
    int e = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &e);
    if (!z)
        return false;
    for (const auto& [nombre, datos] : partes) {
        // The source points straight at the map's strings with freep 0. libzip reads them when
        // zip_close runs, so partes must stay alive until then, and it does because the caller
        // holds it.
        zip_source_t* s = zip_source_buffer(z, datos.data(), datos.size(), 0);
        if (!s || zip_file_add(z, nombre.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
            // On any failure the archive is dropped without being written, and false is returned.
            zip_discard(z);
            return false;
        }
    }
    // The archive is only written by zip_close, so its result decides success.
    return zip_close(z) == 0;
}

const char* const kNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Parts of a workbook whose sheets are given as (name, state, sheetData inner XML).
std::map<std::string, std::string> libro(const Hojas& hojas, const std::string& textos = {},
                                         const std::string& estilos = {},
                                         const std::string& prefijo = {}) {
    // The root relationship points to xl/workbook.xml. Each sheet gets a sheet entry, a
    // relationship and a part. The shared strings and styles parts exist only when their text is
    // given, so tests can leave them out.
    std::map<std::string, std::string> p;
    p["_rels/.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    std::string sheets;
    std::string rels;
    const std::string tipo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    for (qsizetype i = 0; i < hojas.size(); ++i) {
        // n is one-based and serves as both the sheetId and the relationship id rIdN.
        const std::string n = std::to_string(i + 1);
        // The state attribute, such as "hidden", is written only when the row gives one.
        sheets += "<sheet name=\"" + hojas[i][0] + "\" sheetId=\"" + n + "\" r:id=\"rId" + n +
                  "\"" + (hojas[i][1].empty() ? "" : " state=\"" + hojas[i][1] + "\"") + "/>";
        // Sheet parts numbered backwards: the reader must follow the relationships.
        const std::string parte = "sheet" + std::to_string(hojas.size() - i) + ".xml";
        // With three sheets, rId1 targets /xl/worksheets/sheet3.xml and rId3 targets sheet1.xml.
        // The target is absolute from the package root.
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + tipo +
                "worksheet\" Target=\"/xl/worksheets/" + parte + "\"/>";
        // With a prefix, every element of the sheet part carries it and the namespace is bound to
        // it. Without one, the namespace is the default.
        const std::string x = prefijo.empty() ? "" : prefijo + ":";
        p["xl/worksheets/" + parte] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + x +
                                      "worksheet xmlns" + (prefijo.empty() ? "" : ":" + prefijo) +
                                      "=\"" + kNs + "\"><" + x + "dimension ref=\"A1\"/><" + x +
                                      "sheetData>" + hojas[i][2] + "</" + x + "sheetData></" + x +
                                      "worksheet>";
    }
    if (!textos.empty()) {
        // The ids rT and rE cannot clash with the rIdN ids of the sheets.
        rels += "<Relationship Id=\"rT\" Type=\"" + tipo +
                "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        p["xl/sharedStrings.xml"] = "<sst xmlns=\"" + std::string(kNs) + "\">" + textos + "</sst>";
    }
    if (!estilos.empty()) {
        rels += "<Relationship Id=\"rE\" Type=\"" + tipo + "styles\" Target=\"styles.xml\"/>";
        p["xl/styles.xml"] =
            "<styleSheet xmlns=\"" + std::string(kNs) + "\">" + estilos + "</styleSheet>";
    }
    // The r prefix is declared here because each sheet entry refers to its relationship through
    // r:id.
    p["xl/workbook.xml"] = "<workbook xmlns=\"" + std::string(kNs) + "\" xmlns:r=\"" + kNsR +
                           "\"><sheets>" + sheets + "</sheets></workbook>";
    p["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        rels + "</Relationships>";
    return p;
}

// Collects each row's number and cells until siguiente returns false. It does not look at error(),
// so callers check that themselves.
Filas leerTodo(LectorTabla& lector) {
    Filas filas;
    FilaTabla f;
    while (lector.siguiente(f))
        filas.append({f.numero, f.celdas});
    return filas;
}

} // namespace

class TestLectorTabla : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Shared by guardar and guardarLibro, so each file in the folder gets a new name (t1.csv, then
    // l2.xlsx, and so on).
    int numero = 0;

    // Returns an empty path when the bytes cannot all be written, so the test's abrir then fails.
    QString guardar(const QByteArray& contenido) {
        const QString ruta = dir.filePath(QStringLiteral("t%1.csv").arg(++numero));
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size())
            return {};
        return ruta;
    }

    QString guardarLibro(const std::map<std::string, std::string>& partes) {
        const QString ruta = dir.filePath(QStringLiteral("l%1.xlsx").arg(++numero));
        return escribirZip(ruta, partes) ? ruta : QString();
    }

private slots:
    void texto_data() {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<QString>("descripcion");
        QTest::addColumn<Filas>("filas");

        // The same records in several encodings and separators must give the same rows; only
        // descripcion tells them apart.
        const QString acentos = QStringLiteral("idOficial;CalleCalz\n01101;PEÑALOLÉN\n");
        const Filas filasAcentos{{1, {"idOficial", "CalleCalz"}},
                                 {2, {"01101", QStringLiteral("PEÑALOLÉN")}}};
        QTest::newRow("UTF-8 sin marca")
            << acentos.toUtf8() << QStringLiteral("UTF-8, separado por «;»") << filasAcentos;
        QTest::newRow("UTF-8 con marca")
            << codificar(QString(acentos).replace(u';', u','), QStringEncoder::Utf8, true)
            << QStringLiteral("UTF-8, separado por «,»") << filasAcentos;
        QTest::newRow("UTF-16 LE, tabuladores")
            << codificar(QString(acentos).replace(u';', u'\t'), QStringEncoder::Utf16LE, true)
            << QStringLiteral("UTF-16 LE, separado por tabuladores") << filasAcentos;
        QTest::newRow("UTF-16 BE") << codificar(acentos, QStringEncoder::Utf16BE, true)
                                   << QStringLiteral("UTF-16 BE, separado por «;»") << filasAcentos;
        // As Excel saves "CSV" on a Spanish Windows: Ñ is D1, É is C9, € is 80.
        QTest::newRow("Windows-1252")
            << QByteArray("a;b\r\n01101;PE\xD1"
                          "ALOL\xC9N \x80\r\n")
            << QStringLiteral("Windows-1252, separado por «;»")
            << Filas{{1, {"a", "b"}}, {2, {"01101", QStringLiteral("PEÑALOLÉN €")}}};

        QTest::newRow("comillas")
            << QByteArray("a,b,c\r\n\"x,y\",\"dice \"\"hola\"\"\",\"dos\r\nlineas\"\r\nz,,\"\"\n")
            << QStringLiteral("UTF-8, separado por «,»")
            << Filas{{1, {"a", "b", "c"}},
                     {2, {"x,y", "dice \"hola\"", "dos\nlineas"}},
                     {4, {"z", "", ""}}};
        // A semicolon inside the quoted header field must not be counted when guessing the
        // separator.
        QTest::newRow("separador entre comillas del encabezado no cuenta")
            << QByteArray("\"a;b;c\",d,e\n1,2,3\n") << QStringLiteral("UTF-8, separado por «,»")
            << Filas{{1, {"a;b;c", "d", "e"}}, {2, {"1", "2", "3"}}};
        QTest::newRow("filas en blanco saltadas, números de línea intactos")
            << QByteArray("a;b\n\n;\n  ; \n1;2\n") << QStringLiteral("UTF-8, separado por «;»")
            << Filas{{1, {"a", "b"}}, {5, {"1", "2"}}};
        // A lone CR ends a line, and a last line with no line end is still read.
        QTest::newRow("solo retorno de carro, sin salto final")
            << QByteArray("a;b\r1;2\r3;4") << QStringLiteral("UTF-8, separado por «;»")
            << Filas{{1, {"a", "b"}}, {2, {"1", "2"}}, {3, {"3", "4"}}};
        // A quote that does not open a field is kept as an ordinary character.
        QTest::newRow("comilla en medio de un campo es texto")
            << QByteArray("a;b\n5\";x\"y\n") << QStringLiteral("UTF-8, separado por «;»")
            << Filas{{1, {"a", "b"}}, {2, {"5\"", "x\"y"}}};
        // The explicit length of 10 keeps the bytes after the NUL, which a plain C string would
        // cut off.
        QTest::newRow("NUL y controles llegan tal cual")
            << QByteArray("a;b\nx\0y;\x01\n", 10) << QStringLiteral("UTF-8, separado por «;»")
            << Filas{{1, {"a", "b"}}, {2, {QString("x") + QChar(0) + "y", "\x01"}}};
    }

    void texto() {
        QFETCH(QByteArray, contenido);
        LectorTabla lector;
        QVERIFY2(lector.abrir(guardar(contenido)), qPrintable(lector.error()));
        QVERIFY(!lector.esLibro());
        QTEST(lector.descripcion(), "descripcion");
        QTEST(leerTodo(lector), "filas");
        QCOMPARE(lector.error(), QString());
        // After all rows are read, avance reports 1.0.
        QCOMPARE(lector.avance(), 1.0);
    }

    // Records of varied length, so that the pieces the file is read in end inside every kind
    // of sequence: a doubled quote, a CR LF inside quotes, a multi-byte letter.
    void textoLargo_data() {
        // The column holds a QStringEncoder encoding as an int, always written with its mark. -1
        // selects toLatin1 bytes instead, with no mark.
        QTest::addColumn<int>("codificacion");
        QTest::newRow("UTF-8") << int(QStringEncoder::Utf8);
        QTest::newRow("UTF-16 LE") << int(QStringEncoder::Utf16LE);
        QTest::newRow("Windows-1252") << -1;
    }

    void textoLargo() {
        QFETCH(int, codificacion);
        const int n = 9000;
        QString texto = QStringLiteral("n;texto;relleno\r\n");
        for (int i = 0; i < n; ++i)
            texto += QStringLiteral("%1;\"a\"\"ñ\r\nb\";%2\r\n").arg(i).arg(QString(i % 13, u'x'));
        const QByteArray bytes =
            codificacion < 0 ? texto.toLatin1()
                             : codificar(texto, QStringEncoder::Encoding(codificacion), true);
        // Ensures the content exceeds 196608 bytes, so the reading is sure to cross several
        // pieces.
        QVERIFY(bytes.size() > 3 * 64 * 1024);
        LectorTabla lector;
        QVERIFY(lector.abrir(guardar(bytes)));
        FilaTabla f;
        // The first call returns the header line.
        QVERIFY(lector.siguiente(f));
        for (int i = 0; i < n; ++i) {
            QVERIFY(lector.siguiente(f));
            QCOMPARE(f.numero, 2 + 2 * i);
            QCOMPARE(f.celdas, QStringList({QString::number(i), QStringLiteral("a\"ñ\nb"),
                                            QString(i % 13, u'x')}));
        }
        QVERIFY(!lector.siguiente(f));
        QCOMPARE(lector.error(), QString());
    }

    void comillasSinCerrar() {
        LectorTabla lector;
        QVERIFY(lector.abrir(guardar("a;b\n1;2\n3;\"abierta\n4;5\n")));
        FilaTabla f;
        QVERIFY(lector.siguiente(f));
        QVERIFY(lector.siguiente(f));
        QCOMPARE(f.defecto, QString());
        QVERIFY(lector.siguiente(f));
        QCOMPARE(f.numero, 3);
        QCOMPARE(f.celdas, QStringList({"3", "abierta\n4;5\n"}));
        QVERIFY(f.defecto.contains(QStringLiteral("línea 3")));
        QVERIFY(!lector.siguiente(f));
        QCOMPARE(lector.error(), QString());
    }

    // A file of any size may not make one cell or one row hold more than the limits.
    void celdasYColumnasAcotadas() {
        // Three lines: a header, one cell three times kMaximoCelda long, and a line of twice
        // kMaximoColumnas separators.
        QByteArray enorme("a\n");
        enorme += QByteArray(LectorTabla::kMaximoCelda * 3, 'x') + "\n";
        enorme += QByteArray(LectorTabla::kMaximoColumnas * 2, ';') + "z\n";
        LectorTabla lector;
        QVERIFY(lector.abrir(guardar(enorme)));
        const Filas filas = leerTodo(lector);
        // The row of separators goes past the column limit: the file is refused there, after
        // the rows before it (TestLectoresAcotados has the sentence).
        QCOMPARE(filas.size(), 2);
        QCOMPARE(filas[1].second.size(), 1);
        // The oversized cell comes back cut to kMaximoCelda + 1 characters, not the three times
        // that were written.
        QCOMPARE(filas[1].second[0].size(), LectorTabla::kMaximoCelda + 1);
    }

    void textoRechazado_data() {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<QString>("motivo");
        // motivo is a fragment that error() must contain. The first line is UTF-8 and the second
        // holds Windows-1252 bytes, so neither encoding fits the whole file.
        QTest::newRow("UTF-8 y Windows-1252 mezclados")
            << QByteArray("a;b\nPEÑALOLÉN;\xD1u\xF1oa\n") << QStringLiteral("mezcla");
        QTest::newRow("libro antiguo o cifrado")
            << QByteArray::fromHex("D0CF11E0A1B11AE1000000") << QStringLiteral(".xls");
        // The same text as UTF-16 without a mark is refused, with a reason that names UTF-16.
        QTest::newRow("UTF-16 sin marca")
            << codificar(QStringLiteral("a;b\n1;2\n"), QStringEncoder::Utf16LE, false)
            << QStringLiteral("UTF-16");
        // The mark announces UTF-8 but the byte FF is invalid in it.
        QTest::newRow("UTF-8 con marca pero inválido") << QByteArray("\xEF\xBB\xBF"
                                                                     "a;b\n\xFF;2\n")
                                                       << QStringLiteral("no es UTF-8 válido");
    }

    // The refusal may come from abrir or while rows are read, so both paths are followed before
    // the error is checked.
    void textoRechazado() {
        QFETCH(QByteArray, contenido);
        QFETCH(QString, motivo);
        LectorTabla lector;
        if (lector.abrir(guardar(contenido)))
            leerTodo(lector);
        QVERIFY2(lector.error().contains(motivo), qPrintable(lector.error()));
    }

    // Shared strings: the second keeps its blanks; the third is rich text whose runs are joined,
    // while its phonetic rPh text is left out; in the fourth, _x000D_ stands for a CR.
    void libroXlsx() {
        const std::string textos =
            "<si><t>idOficial</t></si><si><t xml:space=\"preserve\"> Calle </t></si>"
            "<si><r><rPr><b/></rPr><t>PEÑA</t></r><r><t>LOLÉN</t></r><rPh><t>x</t></rPh></si>"
            "<si><t>dos_x000D_lineas</t></si>";
        // Style 1 uses built-in format 14 and style 2 the custom date 164; style 3 points to 165,
        // which is not defined, and the cell reads as general.
        const std::string estilos =
            "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy;@\"/>"
            "</numFmts><cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
            "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs>";
        // Expected: 1101 keeps no leading zero; C2 reads "2,5" as general; D2 reads "0,3" at 15
        // digits. Row 4 gives VERDADERO with empty B and C. Row 5 holds only an empty styled cell
        // and is skipped. The row without r becomes 6. 45292 reads "01-01-2024", 45292.5 adds
        // "12:00", and the formula gives its cached text.
        const std::string filas =
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>Largo</t></is></c></row>"
            // Numbers: the code that lost its zero, a decimal, a sum's binary remainder.
            "<row r=\"2\"><c r=\"A2\"><v>1101</v></c><c r=\"B2\" t=\"s\"><v>2</v></c>"
            "<c r=\"C2\" s=\"3\"><v>2.5</v></c><c r=\"D2\"><v>0.30000000000000004</v></c></row>"
            // Sparse: only A and D; then an empty formatted row; then a row without r.
            "<row r=\"4\"><c r=\"A4\" t=\"b\"><v>1</v></c><c r=\"D4\" t=\"e\"><v>#N/A</v></c>"
            "</row><row r=\"5\" s=\"1\" customFormat=\"1\"><c r=\"A5\" s=\"1\"/></row>"
            "<row><c t=\"s\"><v>3</v></c><c s=\"1\"><v>45292</v></c><c s=\"2\"><v>45292.5</v>"
            "</c><c t=\"str\"><f>A1</f><v>fórmula</v></c></row>";
        LectorTabla lector;
        QVERIFY2(lector.abrir(guardarLibro(libro({{"Hoja1", "", filas}}, textos, estilos))),
                 qPrintable(lector.error()));
        QVERIFY(lector.esLibro());
        // The description of a workbook names the sheet that was read.
        QCOMPARE(lector.descripcion(), QStringLiteral("hoja «Hoja1»"));
        QCOMPARE(leerTodo(lector), (Filas{{1, {"idOficial", " Calle ", "Largo"}},
                                          {2, {"1101", QStringLiteral("PEÑALOLÉN"), "2,5", "0,3"}},
                                          {4, {"VERDADERO", "", "", "#N/A"}},
                                          {6,
                                           {"dos\rlineas", "01-01-2024", "01-01-2024 12:00",
                                            QStringLiteral("fórmula")}}}));
        QCOMPARE(lector.error(), QString());
    }

    // A number cell reads as a general format shows it, whatever path its text takes: plain
    // decimals are copied, the rest go through a double. Both must agree on every form.
    void numerosComoLosMuestraUnaPlanilla() {
        // Fixed edge forms (signs, leading zeros, exponents, 15 and 16 significant digits) are
        // followed by 3000 random ones.
        QStringList valores{"0",
                            "-0",
                            "7",
                            "-12",
                            "100",
                            "0.5",
                            "0.05",
                            "0.001",
                            "0.0001",
                            "1e-05",
                            "1.50",
                            "007",
                            "1.",
                            ".5",
                            "1E3",
                            "2.5e2",
                            "-0.25",
                            "123456789012345",
                            "1234567890123456",
                            "0.123456789012345",
                            "0.1234567890123456",
                            "99999999999999.9",
                            "0.30000000000000004",
                            "45292.5"};
        // A fixed seed makes the random values the same on every run.
        QRandomGenerator azar(11);
        for (int i = 0; i < 3000; ++i) {
            // A random sign, up to 16 integer digits with leading zeros allowed and at least one
            // "0", and up to 7 decimals.
            const int enteros = int(azar.bounded(0, 17));
            const int decimales = int(azar.bounded(0, 8));
            QString v = azar.bounded(2) ? QStringLiteral("-") : QString();
            for (int d = 0; d < enteros; ++d)
                v += QChar(u'0' + azar.bounded(10));
            if (enteros == 0)
                v += QLatin1Char('0');
            if (decimales > 0) {
                v += QLatin1Char('.');
                for (int d = 0; d < decimales; ++d)
                    v += QChar(u'0' + azar.bounded(10));
            }
            valores << v;
        }
        std::string filas;
        for (qsizetype i = 0; i < valores.size(); ++i)
            filas += "<row><c><v>" + valores.at(i).toStdString() + "</v></c></row>";
        LectorTabla lector;
        QVERIFY(lector.abrir(guardarLibro(libro({{"Hoja1", "", filas}}))));
        const Filas leidas = leerTodo(lector);
        QCOMPARE(lector.error(), QString());
        QCOMPARE(leidas.size(), valores.size());
        for (qsizetype i = 0; i < valores.size(); ++i) {
            // The expected text is the value as a double at 15 significant digits with a comma:
            // "1.50" gives "1,5", "007" gives "7", and "0.30000000000000004" gives "0,3".
            const QString esperado =
                QString::number(valores.at(i).toDouble(), 'g', 15).replace(u'.', u',');
            // value(0) gives an empty string for a row with no cells, so the failure message still
            // prints.
            QVERIFY2(leidas.at(i).second.value(0) == esperado,
                     qPrintable(valores.at(i) + QStringLiteral(" -> ") +
                                leidas.at(i).second.value(0) + QStringLiteral(" en vez de ") +
                                esperado));
        }
    }

    // In the first row, "CAMPANA" must be found as Campaña whatever the case and accents.
    // Otherwise, as in the second row, hidden sheets are passed over and the first visible one is
    // read.
    void hojaElegida_data() {
        QTest::addColumn<Hojas>("hojas");
        QTest::addColumn<QString>("hoja");
        const std::string fila = "<row r=\"1\"><c t=\"inlineStr\"><is><t>x</t></is></c></row>";
        QTest::newRow("la llamada Campaña, sin importar mayúsculas ni acentos")
            << Hojas{{"Instrucciones", "", fila}, {"CAMPANA", "", fila}}
            << QStringLiteral("CAMPANA");
        QTest::newRow("si no, la primera visible")
            << Hojas{{"Listas", "hidden", fila}, {"Tramos", "", fila}, {"Otra", "", fila}}
            << QStringLiteral("Tramos");
    }

    void hojaElegida() {
        QFETCH(Hojas, hojas);
        LectorTabla lector;
        QVERIFY2(lector.abrir(guardarLibro(libro(hojas))), qPrintable(lector.error()));
        // Keeps only the sheet name: mid(6) drops "hoja «" (six characters) and chopped(1) drops
        // the closing "»".
        QTEST(lector.descripcion().mid(6).chopped(1), "hoja");
    }

    // Thousands of rows cross many pieces of inflated XML; with a namespace prefix on every
    // element, as some generators write.
    void libroGrandeConPrefijo() {
        // Each row i holds the number i in A and the inline text "fila i" in B, all written with
        // the x: prefix.
        std::string filas;
        const int n = 5000;
        for (int i = 1; i <= n; ++i) {
            const std::string r = std::to_string(i);
            filas += "<x:row r=\"" + r + "\"><x:c r=\"A" + r + "\"><x:v>" + r +
                     "</x:v></x:c><x:c r=\"B" + r + "\" t=\"inlineStr\"><x:is><x:t>fila " + r +
                     "</x:t></x:is></x:c></x:row>";
        }
        LectorTabla lector;
        QVERIFY(lector.abrir(guardarLibro(libro({{"Hoja1", "", filas}}, {}, {}, "x"))));
        FilaTabla f;
        int leidas = 0;
        while (lector.siguiente(f)) {
            ++leidas;
            QCOMPARE(f.numero, leidas);
            QCOMPARE(f.celdas.value(1), QStringLiteral("fila %1").arg(leidas));
        }
        QCOMPARE(lector.error(), QString());
        QCOMPARE(leidas, n);
    }

    void libroRechazado_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("cortado") << "cortado" << QStringLiteral("dañado o incompleto");
        QTest::newRow("zip sin libro") << "ods" << QStringLiteral("no es un libro de Excel");
        QTest::newRow("texto inexistente") << "indice" << QStringLiteral("no existe");
        QTest::newRow("hoja sin cerrar") << "abierta" << QStringLiteral("incompleto");
    }

    void libroRechazado() {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        // Index 7 points past the only shared string, so the cell refers to text that does not
        // exist.
        const std::string indice = caso == QLatin1String("indice") ? "7" : "0";
        auto partes =
            libro({{"Hoja1", "", "<row r=\"1\"><c t=\"s\"><v>" + indice + "</v></c></row>"}},
                  "<si><t>a</t></si>");
        QString ruta;
        // The archive is cut to half its size, so its end is lost.
        if (caso == QLatin1String("cortado")) {
            ruta = guardarLibro(partes);
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2));
        } else if (caso == QLatin1String("ods")) {
            // A zip with an ODS mimetype part and no workbook parts.
            ruta = guardarLibro({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                 {"content.xml", "<x/>"}});
        } else if (caso == QLatin1String("abierta")) {
            // With a single sheet, its part is sheet1.xml. Erasing from "</sheetData>" to the end
            // leaves both sheetData and worksheet unclosed.
            std::string& hoja = partes["xl/worksheets/sheet1.xml"];
            hoja.erase(hoja.find("</sheetData>"));
            ruta = guardarLibro(partes);
        } else {
            ruta = guardarLibro(partes);
        }
        LectorTabla lector;
        if (lector.abrir(ruta))
            leerTodo(lector);
        QVERIFY2(lector.error().contains(motivo), qPrintable(lector.error()));
    }

    void claveComparacion_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Each pair must give equal keys despite accents, case, ñ against n, and leading, trailing
        // or repeated blanks.
        QTest::newRow("acentos y mayúsculas")
            << QStringLiteral("Año Postulación:") << QStringLiteral("ANO POSTULACION:");
        QTest::newRow("blancos") << QStringLiteral("  Inicio   del Tramo ")
                                 << QStringLiteral("inicio del tramo");
        QTest::newRow("eñe") << QStringLiteral("Campaña") << QStringLiteral("campana");
    }

    void claveComparacion() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QCOMPARE(formatos::claveComparacion(a), formatos::claveComparacion(b));
    }

    // A section's key is the comparison key of each part, whatever path a part takes (plain
    // ASCII is read in one pass): stored keys were made by the general one.
    void claveTramo_data() {
        // claveTramo of four parts must equal the four claveComparacion keys joined by tabs.
        QTest::addColumn<QStringList>("partes");
        QTest::newRow("mayúsculas y blancos")
            << QStringList{QStringLiteral("  AV.  Matta "), QStringLiteral("UNICA"),
                           QStringLiteral("San\tDiego\n"), QStringLiteral(" ")};
        // ASCII line blanks, other control characters, punctuation around the letters, and an
        // empty fourth part.
        QTest::newRow("blancos de control y otros controles")
            << QStringList{QStringLiteral("A\r\n\v\fB"), QStringLiteral("x\u0001y"),
                           QStringLiteral("[Z]@^_`{~"), QString()};
        QTest::newRow("acentos en una parte")
            << QStringList{QStringLiteral("Ñuñoa  Sur"), QStringLiteral("ÚNICA"),
                           QStringLiteral("Los  Leones"), QStringLiteral("Pedro de Valdivia")};
    }
    void claveTramo() {
        QFETCH(QStringList, partes);
        QStringList claves;
        for (const QString& p : partes)
            claves << formatos::claveComparacion(p);
        // The four parts are passed in order, and the joined per-part keys are the reference.
        QCOMPARE(formatos::claveTramo(partes[0], partes[1], partes[2], partes[3]),
                 claves.join(u'\t'));
    }
};

TELPA_PRUEBA(TestLectorTabla)
#include "TestLectorTabla.moc"
