/*
 * Tests Libro, which opens an xlsx template, edits cell values, formulas, borders, bold, headers,
 * selection and protection, and saves a new package. Most tests open kRara or a template found
 * through fuente and apply edits, often inside guardarRara, whose returned path is checked to be
 * non-empty. They then inspect the written package with pruebas::LectorXlsx, which gives parts as
 * XML or text, and cells as values, style indices and border sides. Reading checks go through
 * Libro::texto. Failure checks expect abrir or guardarComo to return false, error() to name the
 * cause and the path, and nothing to be left on disk. dir, fuente, huella and the kRara constants
 * come from FixturaLibro.
 */
#include "FixturaLibro.h"
#include "RegistroPruebas.h"
#include "ZipCrudo.h"

#include <QDir>
#include <QTest>

#include <cmath>
#include <limits>

using formatos::celda;
using formatos::Libro;
using namespace pruebas::libro;
namespace bordes = formatos::bordes;

class TestLibro : public FixturaLibro {
    Q_OBJECT

private slots:
    // Pairs each template with cell references and the exact label expected there. An empty text,
    // as for C5 or B15, asserts that the cell reads as empty.
    void plantillasTienenSusEtiquetas_data() {
        QTest::addColumn<QString>("plantilla");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("texto");
        const QString ficha = QStringLiteral("templates/FichaProyecto.xlsx");
        const QString prog = QStringLiteral("templates/PostulacionComunal.xlsx");
        const QList<std::array<const char*, 2>> fichas = {
            {"B5", "Región:"},
            {"B8", "Localidad:"},
            {"B11", "Nombre de la vía:"},
            {"B14", "Fin del tramo:"},
            {"B17", "Número de pistas:"},
            {"B19", "Estado del pavimento:"},
            {"B20", "Locomoción colectiva:"},
            {"B23", "Índice de grietas (IGr):"},
            {"B29", "Tránsito de vehículos pesados (VP):"},
            {"B31", "Política de mantenimiento sugerida:"},
            {"E6", "Presupuesto (UF):"},
            {"E11", "Razón beneficio - costo (B/C):"},
            {"E15", "Fecha de la inspección:"},
            {"B63", "Grietas y fisuras"},
            {"B72", "Ahuellamiento"},
            {"N46", "No aplica"},
            {"E60", "Sello de juntas y grietas (ml)"},
            {"E72", "Repavimentación asfalto (m²)"},
            {"G59", "Costo unitario (UF)"},
            {"C5", ""},
        };
        for (const auto& [ref, texto] : fichas)
            QTest::addRow("ficha %s", ref)
                << ficha << QString::fromLatin1(ref) << QString::fromUtf8(texto);
        const QList<std::array<const char*, 2>> programas = {
            {"A2", "PROGRAMA COMUNAL DE CONSERVACIÓN DE PAVIMENTOS URBANOS - POSTULACIÓN AÑO "},
            {"B7", "Comuna:"},
            {"A13", "N°"},
            {"B14", "Calle"},
            {"F13", "Presupuesto (UF)"},
            {"Q14", "TIR (%)"},
            {"B15", ""},
            {"B18", "Elaborado por:"},
            {"A20", "V°B° Director(a) de Obras:"},
        };
        for (const auto& [ref, texto] : programas)
            QTest::addRow("programa %s", ref)
                << prog << QString::fromLatin1(ref) << QString::fromUtf8(texto);
    }
    void plantillasTienenSusEtiquetas() {
        QFETCH(QString, plantilla);
        QFETCH(QString, ref);
        QFETCH(QString, texto);
        Libro libro;
        QVERIFY2(libro.abrir(fuente(plantilla)), qPrintable(libro.error()));
        // celda parses the reference from its Latin-1 bytes.
        QCOMPARE(libro.texto(celda(ref.toLatin1().constData())), texto);
    }

    // Writes the broken files while building the data: a file that is not a zip, a template cut in
    // half, and two packages rewritten from the template's parts.
    void erroresAlAbrir_data() {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("causa");
        // The rows refer to files inside dir, so it must exist before any of them is written.
        QVERIFY(dir.isValid());
        const QString basura = dir.filePath(QStringLiteral("Basura.xlsx"));
        QFile f(basura);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("esto no es un libro");
        f.close();
        // A download cut short: the zip directory at the end is missing.
        QFile original(fuente(QStringLiteral("templates/FichaProyecto.xlsx")));
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        const QString cortada = dir.filePath(QStringLiteral("Cortada.xlsx"));
        QFile c(cortada);
        QVERIFY(c.open(QIODevice::WriteOnly));
        // Keeping only the first half drops the end of the file, where the existing comment says
        // the directory sits.
        c.write(bytes.left(bytes.size() / 2));
        c.close();

        QTest::newRow("no existe") << dir.filePath(QStringLiteral("NoExiste.xlsx"))
                                   << QStringLiteral("No se encontró la plantilla");
        QTest::newRow("no es zip") << basura << QStringLiteral("está dañada");
        QTest::newRow("cortada") << cortada << QStringLiteral("está dañada");
        QTest::newRow("sin Hoja1") << fuente(QStringLiteral("tests/formats/datos/SinHoja1.xlsx"))
                                   << QStringLiteral("no tiene una hoja llamada «Hoja1»");

        // The template's parts written again: once with a second workbook part whose name
        // differs only in case, once with a sheet whose stream is longer than the directory says.
        const pruebas::LectorXlsx plantilla(fuente(QStringLiteral("templates/FichaProyecto.xlsx")));
        QVERIFY(plantilla.valido());
        std::vector<pruebas::ParteZip> partes;
        // Each part is copied as text into a new ParteZip, so its name and declared size can be
        // altered before saving.
        for (const QString& p : plantilla.partes())
            partes.push_back(pruebas::parteZip(
                p.toStdString(), QByteArray::fromStdString(plantilla.texto(p.toStdString()))));
        std::vector<pruebas::ParteZip> repetidas = partes;
        // Appended last, so this upper-case name is the one the expected message mentions.
        repetidas.push_back(pruebas::parteZip("XL/WORKBOOK.XML", "<workbook/>"));
        const QString rutaRepetidas = dir.filePath(QStringLiteral("Repetidas.xlsx"));
        QVERIFY(pruebas::guardarZip(rutaRepetidas, repetidas));
        QTest::newRow("dos partes de un nombre")
            << rutaRepetidas << QStringLiteral("tiene dos partes llamadas «XL/WORKBOOK.XML»");
        // Halves the declared size of the worksheet parts only. This changes partes in place,
        // which is why the repeated-name copy was taken first.
        for (pruebas::ParteZip& p : partes)
            if (p.nombre.rfind("xl/worksheets/", 0) == 0)
                p.tamano /= 2;
        const QString rutaMiente = dir.filePath(QStringLiteral("Miente.xlsx"));
        QVERIFY(pruebas::guardarZip(rutaMiente, partes));
        QTest::newRow("una parte más larga de lo que dice")
            << rutaMiente << QStringLiteral("está dañada: falta la parte xl/worksheets/sheet");
    }
    void erroresAlAbrir() {
        QFETCH(QString, ruta);
        QFETCH(QString, causa);
        Libro libro;
        QVERIFY(!libro.abrir(ruta));
        QVERIFY2(libro.error().contains(causa), qPrintable(libro.error()));
        // The message must also show the path in native separators, as the user would type it.
        QVERIFY2(libro.error().contains(QDir::toNativeSeparators(ruta)), qPrintable(libro.error()));
        // After a failed open, guardarComo must refuse, and no output file may appear.
        QVERIFY(!libro.guardarComo(pruebas::salida(dir.filePath(QStringLiteral("nada.xlsx")))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nada.xlsx"))));
    }

    // Reading goes through the relationships to sheet2.xml and decodes what the file escapes.
    void leeLaHoja1ConSusRarezas() {
        Libro libro;
        QVERIFY2(libro.abrir(kRara), qPrintable(libro.error()));
        QCOMPARE(libro.texto(celda("A2")), QStringLiteral("PROGRAMA AÑO "));
        QCOMPARE(libro.texto(celda("A3")), QStringLiteral("línea\rdos _x0041_"));
        QCOMPARE(libro.texto(celda("B3")), QStringLiteral("2.5"));
        QCOMPARE(libro.texto(celda("C3")), QStringLiteral("1"));
        QCOMPARE(libro.texto(celda("N46")), QStringLiteral("No aplica"));
        // A reference outside anything the sheet holds reads as an empty string.
        QCOMPARE(libro.texto(celda("Z99")), QString());
    }

    void valoresEscritos() {
        // 32 766 units of a, plus the two-unit emoji and zz, make 32 770 UTF-16 units. A cut at 32
        // 767 would fall between the emoji's two halves, so the expected reread is just the 32 766
        // a's.
        const QString largo = QString(32766, u'a') + QStringLiteral("😀") + QStringLiteral("zz");
        const QString salida = guardarRara(QStringLiteral("valores.xlsx"), [&](Libro& l) {
            l.escribir(celda("F15"), QVariant(QMetaType::fromType<double>()));  // null
            l.escribir(celda("G15"), QVariant(QMetaType::fromType<QString>())); // null, absent
            l.escribir(celda("C20"), 1234.5);
            l.escribir(celda("E20"), qlonglong(42));
            l.escribir(celda("A25"), true);
            // NaN is not written; B25 is checked to be absent below.
            l.escribirNumero(celda("B25"), std::numeric_limits<double>::quiet_NaN());
            l.escribir(celda("C25"), QStringLiteral("  con\r\nsalto\x01 "));
            l.escribir(celda("D25"), QStringLiteral("_x0041_"));
            l.escribir(celda("E25"), largo);
            l.escribir(celda("F25"), QStringLiteral("=1+1"));
            l.escribir(celda("N46"), QStringLiteral("5,1 a 10 mm"));
        });
        QVERIFY(!salida.isEmpty());

        pruebas::LectorXlsx x(salida);
        QVERIFY(x.valido());
        // A null keeps the cell and its style, without value or type.
        const auto f15 = x.celda(kHoja1Rara, "F15");
        QVERIFY(f15);
        // F15 keeps style 2 after its value is cleared.
        QCOMPARE(f15.attribute("s").as_int(), 2);
        QVERIFY(!f15.first_child() && !f15.attribute("t"));
        QVERIFY(!x.celda(kHoja1Rara, "G15"));
        // Neither the null string in G15 nor the NaN in B25 creates a cell.
        QVERIFY(!x.celda(kHoja1Rara, "B25"));
        // Numbers stay numbers, with a decimal point; new cells take the column's style.
        QCOMPARE(x.valor(kHoja1Rara, "C20"), QStringLiteral("1234.5"));
        QVERIFY(!x.celda(kHoja1Rara, "C20").attribute("t"));
        // C20 gets style 3, while the boolean in A25 ends up with style 0.
        QCOMPARE(x.estilo(kHoja1Rara, "C20"), 3);
        QCOMPARE(x.valor(kHoja1Rara, "E20"), QStringLiteral("42"));
        QCOMPARE(x.celda(kHoja1Rara, "A25").attribute("t").value(), std::string("b"));
        QCOMPARE(x.estilo(kHoja1Rara, "A25"), 0);
        QCOMPARE(x.celda(kHoja1Rara, "N46").attribute("s").as_int(), 4);
        QCOMPARE(x.valor(kHoja1Rara, "N46"), QStringLiteral("5,1 a 10 mm"));
        // Texts: inline, blanks kept, CRLF as LF, controls dropped, text never a formula.
        const auto c25 = x.celda(kHoja1Rara, "C25");
        QCOMPARE(c25.attribute("t").value(), std::string("inlineStr"));
        QCOMPARE(c25.child("is").child("t").attribute("xml:space").value(),
                 std::string("preserve"));
        QCOMPARE(x.valor(kHoja1Rara, "C25"), QStringLiteral("  con\nsalto "));
        // The text =1+1 is stored as inline text with no f element, and reads back unchanged.
        QVERIFY(!x.celda(kHoja1Rara, "F25").child("f"));
        QCOMPARE(x.valor(kHoja1Rara, "F25"), QStringLiteral("=1+1"));

        Libro relectura;
        QVERIFY(relectura.abrir(salida));
        // The literal _x0041_ written into D25 comes back unchanged when the file is read again
        // with Libro.
        QCOMPARE(relectura.texto(celda("D25")), QStringLiteral("_x0041_"));
        // Cut at 32 767 units without splitting the emoji's surrogate pair.
        QCOMPARE(relectura.texto(celda("E25")), QString(32766, u'a'));
    }

    void paqueteCoherente() {
        const QString salida = guardarRara(QStringLiteral("paquete.xlsx"), [](Libro& l) {
            l.escribir(celda("Q30"), 1.0);
            l.escribir(celda("B16"), QStringLiteral("nueva fila"));
            l.escribir(celda("E16"), 5.0);
            l.escribir(celda("C16"), 4.0); // back within the row
            l.escribir(celda("C15"), 3.0);
            // The formula is given with a leading =, and the f element is expected to hold
            // SUM(F15:F30) without it.
            l.escribirFormula(celda("F31"), QStringLiteral("=SUM(F15:F30)"));
        });
        QVERIFY(!salida.isEmpty());
        pruebas::LectorXlsx x(salida);
        pruebas::LectorXlsx plantilla(kRara);

        // Formulas carry no cached result, on every sheet, and are recalculated on opening.
        QCOMPARE(x.celda(kHoja1Rara, "F31").child("f").text().get(), std::string("SUM(F15:F30)"));
        QVERIFY(!x.celda(kHoja1Rara, "F31").child("v"));
        // D20, which the test did not write, also has no cached value in the output.
        QVERIFY(!x.celda(kHoja1Rara, "D20").child("v"));
        // B2 on the summary sheet is checked too, because formulas there keep a formula and lose
        // their cached value.
        const auto b2 = x.celda(kResumenRara, "B2");
        QVERIFY(b2.child("f") && !b2.child("v"));
        // calcPr's fullCalcOnLoad set to 1 is what asks the spreadsheet application to recalculate
        // on opening.
        QCOMPARE(x.xml("xl/workbook.xml")
                     .select_node("/workbook/calcPr")
                     .node()
                     .attribute("fullCalcOnLoad")
                     .value(),
                 std::string("1"));
        // The calculation chain is gone from all three places.
        QVERIFY(!x.tiene("xl/calcChain.xml"));
        QVERIFY(x.texto("xl/_rels/workbook.xml.rels").find("calcChain") == std::string::npos);
        QVERIFY(x.texto("[Content_Types].xml").find("calcChain") == std::string::npos);
        // Untouched parts are copied as they are.
        QCOMPARE(x.texto("xl/sharedStrings.xml"), plantilla.texto("xl/sharedStrings.xml"));
        QCOMPARE(x.texto("xl/styles.xml"), plantilla.texto("xl/styles.xml"));

        // Rows and cells: every one named, strictly ascending, in the row they name.
        int filaAnterior = 0;
        // Q30, B16, E16, C16 and C15 were written out of order. This walk checks that every row
        // number strictly increases and that each cell's reference is in its own row, with columns
        // strictly increasing.
        for (const auto& fila : x.xml(kHoja1Rara).select_nodes("/worksheet/sheetData/row")) {
            const int r = fila.node().attribute("r").as_int();
            QVERIFY2(r > filaAnterior, qPrintable(QString::number(r)));
            filaAnterior = r;
            int colAnterior = 0;
            for (const auto& c : fila.node().children("c")) {
                const formatos::Celda cel = celda(c.attribute("r").value());
                QCOMPARE(cel.fila, r);
                QVERIFY(cel.columna > colAnterior);
                colAnterior = cel.columna;
            }
        }
        // Row 15 received a new cell and is expected to carry no spans attribute.
        QVERIFY(!x.xml(kHoja1Rara).select_node("//row[@r='15']").node().attribute("spans"));
        QCOMPARE(x.valor(kHoja1Rara, "B16"), QStringLiteral("nueva fila"));
        QCOMPARE(x.valor(kHoja1Rara, "C16"), QStringLiteral("4"));
        // The dimension is expected as A2:Q46, which takes in Q30 and every cell written above.
        QCOMPARE(
            x.xml(kHoja1Rara).select_node("/worksheet/dimension").node().attribute("ref").value(),
            std::string("A2:Q46"));
    }

    void bordesYNegrita() {
        const QString salida = guardarRara(QStringLiteral("bordes.xlsx"), [](Libro& l) {
            // Asks for left, right, bottom and inner vertical lines over B15:Q17, but neither a
            // top line nor inner horizontal lines.
            l.bordesFinos(celda("B15"), celda("Q17"),
                          bordes::Izquierdo | bordes::Derecho | bordes::Inferior |
                              bordes::VerticalInterior);
            l.escribir(celda("D18"), QStringLiteral("TOTAL"));
            l.negrita(celda("D18"));
            l.escribirFormula(celda("F18"), QStringLiteral("SUM(F15:F17)"));
            l.negrita(celda("F18"));
        });
        QVERIFY(!salida.isEmpty());
        pruebas::LectorXlsx x(salida);
        const auto lados = [&](const char* ref) {
            QStringList l;
            for (const char* s : {"left", "right", "top", "bottom"})
                l << x.lado(kHoja1Rara, ref, s);
            return l.join(u',');
        };
        // left, right, top, bottom
        QCOMPARE(lados("B15"), QStringLiteral("thin,thin,hair,")); // the template's top stays
        // Interior cells get left and right from the inner vertical lines, and no bottom because
        // inner horizontal lines were not asked for.
        QCOMPARE(lados("C16"), QStringLiteral("thin,thin,,"));
        QCOMPARE(lados("Q16"), QStringLiteral("thin,thin,,"));
        // Only the last row of the box gets the bottom edge.
        QCOMPARE(lados("B17"), QStringLiteral("thin,thin,,thin"));
        QCOMPARE(lados("Q17"), QStringLiteral("thin,thin,,thin"));
        // R17 and B18 lie just outside the box and get no borders.
        QCOMPARE(lados("R17"), QStringLiteral(",,,"));
        QCOMPARE(lados("B18"), QStringLiteral(",,,"));
        // The added lines are expected to carry color index 64.
        QCOMPARE(x.colorLado(kHoja1Rara, "Q17", "bottom"), QStringLiteral("64"));
        // Borders and bold keep the number format the cell had.
        QCOMPARE(x.formatoNumero(kHoja1Rara, "F15"), 4);
        QCOMPARE(x.formatoNumero(kHoja1Rara, "G16"), 3);
        QVERIFY(x.negrita(kHoja1Rara, "D18"));
        QVERIFY(x.negrita(kHoja1Rara, "F18"));
        // Bold is added to F18 on top of the formula's cell format, which keeps number format 3.
        QCOMPARE(x.formatoNumero(kHoja1Rara, "F18"), 3);
        QVERIFY(!x.negrita(kHoja1Rara, "F15"));
    }

    // Thousands of bordered cells share a handful of cell formats.
    void bordesNoMultiplicanFormatos() {
        const QString salida = guardarRara(QStringLiteral("muchos.xlsx"), [](Libro& l) {
            // 1000 rows by the 16 columns B to Q, each holding f * 100 + c. For example, Q1014
            // holds 1014 * 100 + 17 = 101417, which is checked below.
            for (int f = 15; f < 1015; ++f)
                for (int c = 2; c <= 17; ++c)
                    l.escribirNumero({f, c}, f * 100 + c);
            l.bordesFinos(celda("B15"), celda("Q1014"),
                          bordes::Izquierdo | bordes::Derecho | bordes::Inferior |
                              bordes::VerticalInterior);
        });
        QVERIFY(!salida.isEmpty());
        pruebas::LectorXlsx x(salida);
        const auto xfs = x.xml("xl/styles.xml").select_node("/styleSheet/cellXfs").node();
        const int n = int(std::distance(xfs.children("xf").begin(), xfs.children("xf").end()));
        // The 16 000 bordered cells must share at most 5 + 8 xf entries, and the count attribute
        // must match the real number of entries.
        QVERIFY2(n <= 5 + 8, qPrintable(QString::number(n)));
        QCOMPARE(xfs.attribute("count").as_int(), n);
        QCOMPARE(x.valor(kHoja1Rara, "Q1014"), QStringLiteral("101417"));
    }

    void seleccionYProteccion() {
        const QString salida = guardarRara(QStringLiteral("protegida.xlsx"), [](Libro& l) {
            l.seleccionar(celda("A1"));
            l.proteger(QStringLiteral("KUMT"));
        });
        QVERIFY(!salida.isEmpty());
        pruebas::LectorXlsx x(salida);
        const auto& hoja = x.xml(kHoja1Rara);
        const auto vista = hoja.select_node("/worksheet/sheetViews/sheetView").node();
        QCOMPARE(vista.attribute("tabSelected").value(), std::string("1"));
        // Exactly one selection element is left in Hoja1.
        QCOMPARE(hoja.select_nodes("//selection").size(), size_t(1));
        const auto sel = vista.child("selection");
        QCOMPARE(sel.attribute("activeCell").value(), std::string("A1"));
        QCOMPARE(sel.attribute("sqref").value(), std::string("A1"));
        // The selection is expected in the bottomLeft pane.
        QCOMPARE(sel.attribute("pane").value(), std::string("bottomLeft"));
        // The summary sheet loses tabSelected, and the workbook's activeTab is expected to be 1.
        QVERIFY(!x.xml(kResumenRara).select_node("//sheetView").node().attribute("tabSelected"));
        QCOMPARE(x.xml("xl/workbook.xml")
                     .select_node("//workbookView")
                     .node()
                     .attribute("activeTab")
                     .as_int(),
                 1);

        const auto pr = hoja.select_node("/worksheet/sheetProtection").node();
        // password holds the hashClave result for the key, C8A5 as hashClave_data also checks,
        // with no algorithmName or hashValue written.
        QCOMPARE(pr.attribute("password").value(), std::string("C8A5"));
        for (const char* a : {"sheet", "objects", "scenarios"})
            QCOMPARE(pr.attribute(a).value(), std::string("1"));
        QVERIFY(!pr.attribute("algorithmName") && !pr.attribute("hashValue"));
        QCOMPARE(hoja.select_nodes("/worksheet/sheetProtection").size(), size_t(1));
        // The protection sits right after the cell data, where the schema wants it.
        QCOMPARE(pr.previous_sibling().name(), std::string("sheetData"));
    }

    void anexarTextoConservaLaPlantilla_data() {
        QTest::addColumn<QString>("plantilla");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("tramos");
        // In kRara the title is rich text and keeps three runs. The plain template's title has
        // none, so zero runs are expected.
        QTest::newRow("texto con formato") << kRara << QStringLiteral("PROGRAMA AÑO 2027") << 3;
        QTest::newRow("texto simple")
            << fuente(QStringLiteral("templates/PostulacionComunal.xlsx"))
            << QStringLiteral(
                   "PROGRAMA COMUNAL DE CONSERVACIÓN DE PAVIMENTOS URBANOS - POSTULACIÓN AÑO 2027")
            << 0;
    }
    void anexarTextoConservaLaPlantilla() {
        QFETCH(QString, plantilla);
        QFETCH(QString, esperado);
        QFETCH(int, tramos);
        Libro libro;
        QVERIFY(libro.abrir(plantilla));
        // Appends to the existing title instead of replacing it, so the template's text comes
        // before 2027.
        libro.anexarTexto(celda("A2"), QStringLiteral("2027"));
        QCOMPARE(libro.texto(celda("A2")), esperado);
        const QString salida = dir.filePath(QStringLiteral("anexo.xlsx"));
        QVERIFY(libro.guardarComo(pruebas::salida(salida)));
        pruebas::LectorXlsx x(salida);
        // The two templates keep their first sheet in different parts.
        const std::string hoja = plantilla == kRara ? kHoja1Rara : "xl/worksheets/sheet1.xml";
        QCOMPARE(x.valor(hoja, "A2"), esperado);
        const auto is = x.celda(hoja, "A2").child("is");
        QCOMPARE(int(std::distance(is.children("r").begin(), is.children("r").end())), tramos);
        if (tramos) // the bold run of the title keeps its format; reading aids are dropped
            QVERIFY(is.child("r").child("rPr").child("b") && !is.child("rPh"));
    }

    void completarEncabezados() {
        Libro libro;
        QVERIFY(libro.abrir(fuente(QStringLiteral("templates/PostulacionComunal.xlsx"))));
        // The ampersand in Ñuñoa & Cía must come out doubled in the header, as && below, because &
        // starts a code in header text, such as &L and &P.
        libro.completarEncabezados(QStringLiteral("{comuna}"), QStringLiteral("Ñuñoa & Cía"));
        libro.completarEncabezados(QStringLiteral("{fecha}"), QStringLiteral("12-12-2026"));
        // A placeholder that appears nowhere leaves both header and footer unchanged.
        libro.completarEncabezados(QStringLiteral("{nada}"), QStringLiteral("x"));
        const QString salida = dir.filePath(QStringLiteral("encabezados.xlsx"));
        QVERIFY(libro.guardarComo(pruebas::salida(salida)));
        pruebas::LectorXlsx x(salida);
        const auto hf =
            x.xml("xl/worksheets/sheet1.xml").select_node("/worksheet/headerFooter").node();
        QCOMPARE(QString::fromUtf8(hf.child("oddHeader").text().get()),
                 QStringLiteral("&LMunicipalidad de Ñuñoa && Cía&RPrograma comunal de "
                                "conservación de pavimentos urbanos"));
        QCOMPARE(QString::fromUtf8(hf.child("oddFooter").text().get()),
                 QStringLiteral("&LEmitido el 12-12-2026&RPágina &P de &N"));
    }

    void hashClave_data() {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("hash");
        QTest::newRow("KUMT") << QStringLiteral("KUMT") << QStringLiteral("C8A5");
        // Each key is expected to hash to four upper-case hex digits.
        QTest::newRow("password") << QStringLiteral("password") << QStringLiteral("83AF");
    }
    void hashClave() {
        QFETCH(QString, clave);
        QFETCH(QString, hash);
        QCOMPARE(Libro::hashClave(clave), hash);
    }

    void guardadoFallidoNoDejaNada() {
        // A fingerprint of the template taken before editing, compared at the end to show the
        // template file is untouched.
        const QByteArray antes = huella(kRara);
        Libro libro;
        QVERIFY(libro.abrir(kRara));
        libro.escribir(celda("B15"), 1.0);
        // A folder removed between the guard and the save.
        const QString carpeta = dir.filePath(QStringLiteral("desaparece"));
        QVERIFY(QDir().mkpath(carpeta));
        const QString destino = carpeta + QStringLiteral("/libro.xlsx");
        // The output permission is obtained while the folder exists. The folder is then deleted,
        // so the failure happens only at write time.
        const platform::SalidaPermitida salida = pruebas::salida(destino);
        QVERIFY(QDir(carpeta).removeRecursively());
        QVERIFY(!libro.guardarComo(salida));
        QVERIFY2(libro.error().startsWith(QStringLiteral("No se pudo escribir")),
                 qPrintable(libro.error()));
        // A failed save leaves no file at the destination.
        QVERIFY(!QFile::exists(destino));

        // Saving again elsewhere works, replaces an existing file whole, and never touches the
        // template.
        const QString bueno = dir.filePath(QStringLiteral("reemplazo.xlsx"));
        QFile previo(bueno);
        QVERIFY(previo.open(QIODevice::WriteOnly));
        previo.write("contenido anterior");
        previo.close();
        // The destination already holds unrelated bytes, and the save must replace them with a
        // complete, valid package.
        QVERIFY2(libro.guardarComo(pruebas::salida(bueno)), qPrintable(libro.error()));
        QVERIFY(pruebas::LectorXlsx(bueno).valido());
        QCOMPARE(huella(kRara), antes);
        // Nothing named after the destination plus a suffix may remain in dir after the save.
        const QStringList restos =
            QDir(dir.path()).entryList({QStringLiteral("reemplazo.xlsx.*")}, QDir::Files);
        QVERIFY2(restos.isEmpty(), qPrintable(restos.join(u' ')));
    }
};

TELPA_PRUEBA(TestLibro)
#include "TestLibro.moc"
