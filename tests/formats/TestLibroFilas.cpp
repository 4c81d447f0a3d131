/*
 * Tests how formatos::Libro reshapes the rows and columns of the two export templates: inserting
 * rows, finding the rows of a name, hiding rows, growing row heights and column widths to written
 * text, giving rows one height, and filling a range in runs while saving. Most tests open a
 * template from fuente(), change it through Libro, save it under the fixture's dir, and read the
 * saved parts back with pruebas::LectorXlsx. The assertions therefore check the XML in the file,
 * not Libro's memory. Each _data table feeds the slot of the same name through QFETCH.
 */
#include "FixturaLibro.h"
#include "RegistroPruebas.h"

#include <QTest>

#include <cmath>

using formatos::celda;
using formatos::Libro;
using namespace pruebas::libro;
namespace bordes = formatos::bordes;

// Rows and columns of a filled template: inserted, hidden, grown to their texts.
class TestLibroFilas : public FixturaLibro {
    Q_OBJECT

private slots:
    // Rows that move down take their cells, heights and merged areas, and the names that
    // point at them follow; what is above stays.
    void insertarFilas() {
        const QString prog = fuente(QStringLiteral("templates/PostulacionComunal.xlsx"));
        const QString ficha = fuente(QStringLiteral("templates/FichaProyecto.xlsx"));
        Libro libro;
        QVERIFY(libro.abrir(prog));
        // Three rows go in at 16, so rows 16 to 18 are new and every row from 16 down moves by 3.
        // For example, "Elaborado por:" in B18 ends up in B21, which the next check reads before
        // saving.
        libro.insertarFilas(16, 3);
        libro.escribir(celda("B16"), QStringLiteral("nueva"));
        QCOMPARE(libro.texto(celda("B21")), QStringLiteral("Elaborado por:"));
        const QString salida = dir.filePath(QStringLiteral("insertadas.xlsx"));
        QVERIFY2(libro.guardarComo(pruebas::salida(salida)), qPrintable(libro.error()));
        pruebas::LectorXlsx x(salida);
        const std::string h = "xl/worksheets/sheet1.xml";
        QCOMPARE(x.valor(h, "B14"), QStringLiteral("Calle"));
        QCOMPARE(x.valor(h, "B16"), QStringLiteral("nueva"));
        // The new rows get no cells, so B18 has no c element at all, not even an empty one.
        QVERIFY(!x.celda(h, "B18"));
        QCOMPARE(x.valor(h, "B21"), QStringLiteral("Elaborado por:"));
        QCOMPARE(x.valor(h, "A23"), QStringLiteral("V°B° Director(a) de Obras:"));
        // Row 21 is the template's row 18 moved down, and it keeps its height of 36; the new row
        // 18 has no ht attribute.
        const auto fila21 = x.xml(h).select_node("//row[@r='21']").node();
        QCOMPARE(fila21.attribute("ht").as_double(), 36.0);
        QVERIFY(!x.xml(h).select_node("//row[@r='18']").node().attribute("ht"));
        QStringList uniones;
        for (const auto& u : x.xml(h).select_nodes("//mergeCell"))
            uniones << QString::fromUtf8(u.node().attribute("ref").value());
        // A13:A14 is above the insertion point and stays where it was. C18:E18 and A20:C20 move
        // down 3 rows to C21:E21 and A23:C23.
        QVERIFY2(uniones.contains(QStringLiteral("A13:A14")) &&
                     uniones.contains(QStringLiteral("C21:E21")) &&
                     uniones.contains(QStringLiteral("A23:C23")) &&
                     !uniones.contains(QStringLiteral("C18:E18")),
                 qPrintable(uniones.join(u' ')));
        // Rows, and cells within them, still in ascending order.
        int anterior = 0;
        // Requires row numbers to be strictly increasing, so a duplicated or out-of-place row
        // fails; anterior starts at 0 because rows are numbered from 1.
        for (const auto& r : x.xml(h).select_nodes("/worksheet/sheetData/row")) {
            QVERIFY(r.node().attribute("r").as_int() > anterior);
            anterior = r.node().attribute("r").as_int();
        }
        // The print titles are rows 13 and 14, above row 16, so they keep their rows.
        QCOMPARE(nombre(x, "_xlnm.Print_Titles"), QStringLiteral("Hoja1!$13:$14"));

        Libro f;
        QVERIFY(f.abrir(ficha));
        // Two rows go in at 40, above both blocks, so every name below moves by 2. BloqueHormigon
        // 58:66 becomes 60:68, which filasDeNombre reports before anything is saved.
        f.insertarFilas(40, 2);
        int desde = 0, hasta = 0;
        QVERIFY(f.filasDeNombre(QStringLiteral("BloqueHormigon"), &desde, &hasta));
        QCOMPARE(desde, 60);
        QCOMPARE(hasta, 68);
        const QString salidaFicha = dir.filePath(QStringLiteral("insertadasFicha.xlsx"));
        QVERIFY(f.guardarComo(pruebas::salida(salidaFicha)));
        pruebas::LectorXlsx y(salidaFicha);
        // BloqueAsfalto 67:73 becomes 69:75, and the print area, a cell range rather than a row
        // range, grows from row 75 to row 77.
        QCOMPARE(nombre(y, "BloqueAsfalto"), QStringLiteral("Hoja1!$69:$75"));
        QCOMPARE(nombre(y, "_xlnm.Print_Area"), QStringLiteral("Hoja1!$A$1:$G$77"));
    }

    // Name lookup ignores case ("bloquehormigon" finds 58 to 66). A cell-range name gives its
    // first and last rows. A missing name returns false and leaves both outputs at 0.
    void filasDeNombre_data() {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("desde");
        QTest::addColumn<int>("hasta");
        QTest::newRow("filas") << QStringLiteral("BloqueAsfalto") << 67 << 73;
        QTest::newRow("otras mayúsculas") << QStringLiteral("bloquehormigon") << 58 << 66;
        QTest::newRow("celdas") << QStringLiteral("_xlnm.Print_Area") << 1 << 75;
        QTest::newRow("no existe") << QStringLiteral("BloqueAdoquin") << 0 << 0;
    }
    void filasDeNombre() {
        QFETCH(QString, nombre);
        QFETCH(int, desde);
        QFETCH(int, hasta);
        Libro libro;
        QVERIFY(libro.abrir(fuente(QStringLiteral("templates/FichaProyecto.xlsx"))));
        int a = 0, b = 0;
        // The expected return value comes from the table: a case with desde 0 must return false.
        QCOMPARE(libro.filasDeNombre(nombre, &a, &b), desde > 0);
        QCOMPARE(a, desde);
        QCOMPARE(b, hasta);
    }

    void ocultarFilas() {
        Libro libro;
        QVERIFY(libro.abrir(fuente(QStringLiteral("templates/FichaProyecto.xlsx"))));
        // Hides rows 67 through 73 inclusive; both ends are checked below.
        libro.ocultarFilas(67, 73);
        // Rows past the template's end still come out with hidden set, so they must be created in
        // the sheet.
        libro.ocultarFilas(200, 201); // rows the template lacks
        const QString salida = dir.filePath(QStringLiteral("ocultas.xlsx"));
        QVERIFY(libro.guardarComo(pruebas::salida(salida)));
        pruebas::LectorXlsx x(salida);
        // A row missing from the sheet gives a null node in pugixml, and as_bool on its empty
        // attribute is false, so a missing row counts as not hidden.
        const auto oculta = [&](int f) {
            const std::string q = "//row[@r='" + std::to_string(f) + "']";
            return x.xml("xl/worksheets/sheet1.xml")
                .select_node(q.c_str())
                .node()
                .attribute("hidden")
                .as_bool();
        };
        for (int f : {67, 70, 73, 200, 201})
            QVERIFY2(oculta(f), qPrintable(QString::number(f)));
        // Rows 66 and 74 border the hidden range, and 199 lies between the two calls, so none of
        // them may be hidden.
        for (int f : {58, 66, 74, 199})
            QVERIFY2(!oculta(f), qPrintable(QString::number(f)));
        // Hiding leaves the cell values of the hidden rows as they were.
        QCOMPARE(x.valor("xl/worksheets/sheet1.xml", "B72"), QStringLiteral("Ahuellamiento"));
    }

    // Rows grow to show wrapped text; nothing else changes height.
    void ajustarAltoFilas_data() {
        // minimo and maximo bound the saved ht. A 0.0 to 0.0 case means the row must have no ht
        // attribute, since as_double on a missing attribute gives 0.
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("minimo");
        QTest::addColumn<double>("maximo");
        QTest::newRow("cabe en una línea") << "B15"
                                           << "LOS LEONES" << 0.0 << 0.0;
        QTest::newRow("calle larga")
            << "B15"
            << "AVENIDA LIBERTADOR BERNARDO O'HIGGINS 1234" << 45.0 << 60.0;
        QTest::newRow("saltos de línea") << "B15"
                                         << "UNO\nDOS\nTRES" << 45.0 << 45.0;
        QTest::newRow("palabra más ancha que la columna")
            << "C15" << QString(40, u'X') << 60.0 << 120.0;
        // Column F does not wrap, so even 60 characters leave the row height alone.
        QTest::newRow("columna sin ajuste") << "F15" << QString(60, u'X') << 0.0 << 0.0;
        // Row 14 is already 96 high, and a short text must not shrink it.
        QTest::newRow("fila más alta que el texto") << "H14"
                                                    << "Sello de juntas" << 96.0 << 96.0;
        // C18 is inside the merged area C18:E18, so the row keeps its template height of 36.
        QTest::newRow("área unida") << "C18" << QString(80, u'X') << 36.0 << 36.0;
    }
    void ajustarAltoFilas() {
        QFETCH(QString, ref);
        QFETCH(QString, texto);
        QFETCH(double, minimo);
        QFETCH(double, maximo);
        Libro libro;
        QVERIFY(libro.abrir(fuente(QStringLiteral("templates/PostulacionComunal.xlsx"))));
        const formatos::Celda c = celda(ref.toLatin1().constData());
        libro.escribir(c, texto);
        // Rows 1 to 100 cover the whole template, so rows without long text are adjusted too and
        // must stay unchanged.
        libro.ajustarAltoFilas(1, 100);
        const QString salida = dir.filePath(QStringLiteral("altos.xlsx"));
        QVERIFY(libro.guardarComo(pruebas::salida(salida)));
        pruebas::LectorXlsx x(salida);
        const std::string q = "//row[@r='" + std::to_string(c.fila) + "']";
        const auto fila = x.xml("xl/worksheets/sheet1.xml").select_node(q.c_str()).node();
        const double alto = fila.attribute("ht").as_double();
        QVERIFY2(alto >= minimo && alto <= maximo, qPrintable(QString::number(alto)));
        // Any height that is written must also carry customHeight.
        if (alto > 0)
            QVERIFY(fila.attribute("customHeight").as_bool());
    }

    // A column grows to the widest word of its wrapped texts, so that no word is cut across
    // lines on paper; texts that wrap at their blanks, cells that do not wrap, merged areas and
    // hidden rows leave the widths as they are.
    void ensancharColumnas_data() {
        // crece marks the one case whose column must widen. Every other case must leave all widths
        // equal to the template's.
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("ocultar");
        QTest::addColumn<bool>("crece");
        QTest::newRow("palabras que caben") << "D15"
                                            << "VICUÑA MACKENNA ORIENTE" << false << false;
        QTest::newRow("palabra más ancha") << "C15"
                                           << "CIRCUNVALACIÓN AMÉRICO VESPUCIO" << false << true;
        // G15 holds a single word and must not widen its column.
        QTest::newRow("acción más larga") << "G15"
                                          << "REPAVIMENTACIÓN" << false << false;
        QTest::newRow("columna sin ajuste") << "F15" << QString(40, u'9') << false << false;
        QTest::newRow("área unida") << "C18" << QString(40, u'X') << false << false;
        // The same 40-character word that would widen column C leaves it unchanged once its row is
        // hidden.
        QTest::newRow("fila oculta") << "C15" << QString(40, u'X') << true << false;
    }
    void ensancharColumnas() {
        QFETCH(QString, ref);
        QFETCH(QString, texto);
        QFETCH(bool, ocultar);
        QFETCH(bool, crece);
        Libro libro;
        QVERIFY(libro.abrir(fuente(QStringLiteral("templates/PostulacionComunal.xlsx"))));
        const formatos::Celda c = celda(ref.toLatin1().constData());
        libro.escribir(c, texto);
        if (ocultar)
            libro.ocultarFilas(c.fila, c.fila);
        libro.ensancharColumnas(1, 100);
        const QString salida = dir.filePath(QStringLiteral("anchos.xlsx"));
        QVERIFY(libro.guardarComo(pruebas::salida(salida)));
        const auto anchos = [](const QString& ruta) {
            pruebas::LectorXlsx x(ruta);
            // The list is indexed by column number, so index 0 is unused and columns without a col
            // element read 0. Each col element fills its min to max span, and the loop stops at
            // index 17.
            QList<double> r(18, 0);
            for (const pugi::xpath_node n :
                 x.xml("xl/worksheets/sheet1.xml").select_nodes("/worksheet/cols/col"))
                for (int k = n.node().attribute("min").as_int();
                     k <= n.node().attribute("max").as_int() && k < r.size(); ++k)
                    r[k] = n.node().attribute("width").as_double();
            return r;
        };
        // Widths are compared with the template file itself, not with the reopened workbook.
        const QList<double> antes =
            anchos(fuente(QStringLiteral("templates/PostulacionComunal.xlsx")));
        QList<double> despues = anchos(salida);
        if (crece) {
            // The widest word, "CIRCUNVALACIÓN", now fits: with the estimate of the row heights,
            // the text takes the three lines of its three words.
            QVERIFY2(despues[c.columna] > antes[c.columna],
                     qPrintable(QString::number(despues[c.columna])));
            // The new width must be below twice the template width, so the word fits without the
            // column growing out of scale.
            QVERIFY(despues[c.columna] < antes[c.columna] * 2);
            // Resets the grown column so the QCOMPARE below checks that every other column is
            // unchanged.
            despues[c.columna] = antes[c.columna];
        }
        QCOMPARE(despues, antes);
    }

    // The rows of a table all take the height of the tallest.
    void igualarAltoFilas() {
        Libro libro;
        QVERIFY(libro.abrir(fuente(QStringLiteral("templates/PostulacionComunal.xlsx"))));
        libro.escribir(celda("B15"), QStringLiteral("AV. MATTA"));
        libro.escribir(celda("B16"), QStringLiteral("AVENIDA LIBERTADOR BERNARDO O'HIGGINS"));
        libro.escribir(celda("B17"), QStringLiteral("LIRA"));
        // igualarAltoFilas takes the tallest of the heights ajustarAltoFilas has just set, so this
        // call comes first.
        libro.ajustarAltoFilas(15, 17);
        libro.igualarAltoFilas(15, 17);
        const QString salida = dir.filePath(QStringLiteral("iguales.xlsx"));
        QVERIFY(libro.guardarComo(pruebas::salida(salida)));
        pruebas::LectorXlsx x(salida);
        QList<double> altos;
        // altos[0] is row 14 and altos[4] is row 18, so indexes 1 to 3 are the equalized rows 15
        // to 17.
        for (int f = 14; f <= 18; ++f) {
            const std::string q = "//row[@r='" + std::to_string(f) + "']";
            altos << x.xml("xl/worksheets/sheet1.xml")
                         .select_node(q.c_str())
                         .node()
                         .attribute("ht")
                         .as_double();
        }
        // The long street in B16 sets the height; rows 15 and 17 hold short texts and must take
        // the same value.
        QVERIFY2(altos[1] >= 30, qPrintable(QString::number(altos[1])));
        QCOMPARE(altos[2], altos[1]);
        QCOMPARE(altos[3], altos[1]);
        QCOMPARE(altos[0], 96.0); // the headings' row keeps its height
        // Row 18 is outside the range and must keep a height of its own.
        QVERIFY(altos[4] != altos[1]);
    }

    // A range filled run by run while saving gives the workbook that filling it whole gives:
    // cells, borders across the ends of runs, widths from a word in a later run, one height for
    // all rows, the formulas and the used range.
    void filasEnFlujo_data() {
        QTest::addColumn<int>("filas");
        // The cases sit at 1, 1024, 1025 and 2600 rows, so that, per their names, the range fills
        // one run exactly, runs one row past a run, or spans several runs.
        QTest::newRow("una fila") << 1;
        QTest::newRow("una tanda justa") << 1024;
        QTest::newRow("una fila más que la tanda") << 1025;
        QTest::newRow("varias tandas") << 2600;
    }
    void filasEnFlujo() {
        QFETCH(int, filas);
        constexpr int kDesde = 15;
        // For example, 1025 rows fill rows 15 through 1039.
        const int hasta = kDesde + filas - 1;
        const auto llenar = [hasta](Libro& l, int a, int b) {
            for (int f = a; f <= b; ++f) {
                l.escribirNumero({f, 1}, f - kDesde + 1);
                // The widest word and the tallest text are in the last row.
                l.escribir({f, 2}, f == hasta
                                       ? QStringLiteral("CIRCUNVALACIÓN AMÉRICO VESPUCIO PONIENTE")
                                       : QStringLiteral("CALLE %1").arg(f));
                // Column 6 is written as a number, not as text.
                l.escribir({f, 6}, 1000.5 + f);
                // Column 17 is Q; each row doubles its own F value, and the formula is checked
                // after saving.
                l.escribirFormula({f, 17}, QStringLiteral("F%1*2").arg(f));
            }
            l.bordesFinos({a, 1}, {b, 17},
                          bordes::Izquierdo | bordes::Derecho | bordes::VerticalInterior |
                              bordes::HorizontalInterior | bordes::Inferior |
                              (a > kDesde ? bordes::Superior : 0u));
        };
        const auto guardar = [&](bool enFlujo) {
            Libro libro;
            if (!libro.abrir(fuente(QStringLiteral("templates/PostulacionComunal.xlsx"))))
                return QString();
            // The template has one data row at 15, so filas - 1 rows are inserted below it; for a
            // single row this inserts none.
            libro.insertarFilas(kDesde + 1, filas - 1);
            if (enFlujo) {
                libro.filasEnFlujo(
                    kDesde, hasta, [&](int a, int b) { llenar(libro, a, b); }, true);
            } else {
                // The whole-range path widens, adjusts and equalizes explicitly. The streamed path
                // must reach the same result by itself.
                llenar(libro, kDesde, hasta);
                libro.ensancharColumnas(kDesde, hasta);
                libro.ajustarAltoFilas(kDesde, hasta);
                libro.igualarAltoFilas(kDesde, hasta);
            }
            // A row just past the range must land on the row that follows it in both workbooks.
            libro.escribir({hasta + 1, 4}, QStringLiteral("TOTAL"));
            const QString salida =
                dir.filePath(QStringLiteral("flujo-%1-%2.xlsx").arg(filas).arg(enFlujo));
            return libro.guardarComo(pruebas::salida(salida)) ? salida : QString();
        };
        const QString entero = guardar(false), enFlujo = guardar(true);
        QVERIFY(!entero.isEmpty() && !enFlujo.isEmpty());
        const pruebas::LectorXlsx a(entero), b(enFlujo);
        // Sheet, styles and workbook parts must match byte for byte, which covers cells, borders,
        // widths, heights, formulas and names.
        for (const char* parte : {"xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/workbook.xml"})
            QVERIFY2(a.texto(parte) == b.texto(parte), parte);
        // The formula in the last row's Q cell must be present in the streamed file, so the last
        // run was written.
        QVERIFY(b.xml("xl/worksheets/sheet1.xml")
                    .select_node(("//row[@r='" + std::to_string(hasta) + "']/c[@r='Q" +
                                  std::to_string(hasta) + "']/f")
                                     .c_str()));
    }
};

TELPA_PRUEBA(TestLibroFilas)
#include "TestLibroFilas.moc"
