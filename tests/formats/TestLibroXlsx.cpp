/*
 * Tests LibroXlsx, which builds a workbook cell by cell, and checks what it saves: column widths,
 * the sheet quoting in row names, non-ASCII folder and file names, and a full designed template
 * with formats, page setup, heights, merges, formulas and names. The private guardar helper saves
 * into the fixture's dir and returns the path, or an empty string on failure, which each test
 * asserts before reading the parts with pruebas::LectorXlsx. The last two tests then reopen the
 * file with formatos::Libro, fill it and save it again, so the writer's output is also checked as
 * the filler's input.
 */
#include "FixturaLibro.h"
#include "RegistroPruebas.h"

#include "formats/LectorTabla.h"
#include "formats/LibroXlsx.h"

#include <QDir>
#include <QTest>

using formatos::celda;
using formatos::LibroXlsx;
using namespace pruebas::libro;

// A workbook designed to the cell, as the export templates are built: formats of its own, page
// setup, row heights, merged areas and names, read back as the file holds them and as the
// template filler opens them.
class TestLibroXlsx : public FixturaLibro {
    Q_OBJECT

    QString guardar(const LibroXlsx& libro, const QString& nombre) {
        const QString ruta = dir.filePath(nombre);
        QString error;
        // The error text is discarded; callers only tell success from failure by whether the path
        // is empty.
        return libro.guardarComo(pruebas::salida(ruta), &error) ? ruta : QString();
    }

private slots:
    // The width a column shows gives back, in the file, the width asked for; a narrow one
    // to the nearest pixel.
    void anchoMostrado_data() {
        QTest::addColumn<double>("guardado");
        QTest::addColumn<double>("enArchivo");
        QTest::newRow("5") << 5.0 << 5.0;
        QTest::newRow("21") << 21.0 << 21.0;
        QTest::newRow("95") << 95.0 << 95.0;
        QTest::newRow("2") << 2.0 << 2.0;
        // Whole widths and the default width come back unchanged, while 1.5 comes back as
        // 1.5703125.
        QTest::newRow("predeterminado") << 9.140625 << 9.140625;
        QTest::newRow("1,5: sin padding entero") << 1.5 << 1.5703125;
    }
    void anchoMostrado() {
        QFETCH(double, guardado);
        QFETCH(double, enArchivo);
        LibroXlsx libro;
        const int h = libro.agregarHoja(QStringLiteral("Hoja1"));
        // Column 2 gets the converted width and format index 0.
        libro.columna(h, 2, LibroXlsx::anchoMostrado(guardado), 0);
        const QString ruta = guardar(libro, QStringLiteral("ancho.xlsx"));
        QVERIFY(!ruta.isEmpty());
        const pruebas::LectorXlsx x(ruta);
        const auto col = x.xml("xl/worksheets/sheet1.xml").select_node("//col[@min='2']").node();
        QCOMPARE(col.attribute("width").as_double(), enArchivo);
    }

    // A name for rows quotes the sheet only where a formula needs it.
    void nombrarFilas_data() {
        QTest::addColumn<QString>("hoja");
        QTest::addColumn<QString>("rango");
        QTest::newRow("llano") << QStringLiteral("Hoja1") << QStringLiteral("Hoja1!$58:$66");
        QTest::newRow("con blanco")
            << QStringLiteral("Mi hoja") << QStringLiteral("'Mi hoja'!$58:$66");
        // A sheet name that reads like a cell reference must be quoted as well.
        QTest::newRow("como celda") << QStringLiteral("AB12") << QStringLiteral("'AB12'!$58:$66");
        QTest::newRow("apóstrofo")
            << QStringLiteral("O'Higgins") << QStringLiteral("'O''Higgins'!$58:$66");
    }
    void nombrarFilas() {
        QFETCH(QString, hoja);
        QFETCH(QString, rango);
        LibroXlsx libro;
        libro.nombrarFilas(QStringLiteral("Bloque"), libro.agregarHoja(hoja), 58, 66);
        const QString ruta = guardar(libro, QStringLiteral("nombre.xlsx"));
        QVERIFY(!ruta.isEmpty());
        QCOMPARE(nombre(pruebas::LectorXlsx(ruta), "Bloque"), rango);
    }

    // What the template generator writes, and the filler opening it: it finds the names,
    // reads the shared strings, keeps the styles of the cells it fills and moves the rows.
    // Folders and names as Chilean communes are written: each library takes a path its own way
    // on each system (on Windows as UTF-8), and a workbook is written, filled and read alike.
    void rutasConEnesYTildes() {
        // The folder holds ñ and Ñ, so creating, writing and reading are all tested on a non-ASCII
        // path.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Campaña Ñuñoa")));
        LibroXlsx libro;
        const int h = libro.agregarHoja(QStringLiteral("Hoja1"));
        libro.texto(h, celda("A1"), QStringLiteral("Peñalolén"));
        const QString ruta =
            guardar(libro, QStringLiteral("Campaña Ñuñoa/Programa Peñalolén.xlsx"));
        QVERIFY(!ruta.isEmpty());
        formatos::Libro llenado;
        QVERIFY2(llenado.abrir(ruta), qPrintable(llenado.error()));
        QCOMPARE(llenado.texto(celda("A1")), QStringLiteral("Peñalolén"));
        llenado.escribirNumero(celda("B1"), 2.5);
        const QString salida = dir.filePath(QStringLiteral("Campaña Ñuñoa/Ficha Maipú.xlsx"));
        // The filled copy goes into the same non-ASCII folder under another non-ASCII name.
        QVERIFY2(llenado.guardarComo(pruebas::salida(salida)), qPrintable(llenado.error()));
        formatos::LectorTabla lector;
        QVERIFY2(lector.abrir(salida), qPrintable(lector.error()));
        formatos::FilaTabla fila;
        QVERIFY2(lector.siguiente(fila), qPrintable(lector.error()));
        QCOMPARE(fila.celdas.value(0), QStringLiteral("Peñalolén"));
        // LectorTabla reads the number written as 2.5 back as "2,5", with a decimal comma.
        QCOMPARE(fila.celdas.value(1), QStringLiteral("2,5"));
    }

    void plantillaDisenada() {
        LibroXlsx libro;
        LibroXlsx::Formato caja;
        caja.negrita = true;
        caja.relleno = 0xD9D9D9;
        caja.bordes = formatos::bordes::Izquierdo | formatos::bordes::Derecho |
                      formatos::bordes::Superior | formatos::bordes::Inferior;
        caja.codigo = QStringLiteral("#,##0.0");
        caja.horizontal = LibroXlsx::Formato::Horizontal::Centro;
        caja.vertical = LibroXlsx::Formato::Vertical::Centro;
        caja.ajustar = true;
        caja.girar = true;
        LibroXlsx::Formato linea;
        linea.bordes = formatos::bordes::Inferior;
        // linea is unlocked, which shows up in the file as protection locked="0" on A8.
        linea.libre = true;
        const int fCaja = libro.agregarFormato(caja);
        const int fLinea = libro.agregarFormato(linea);
        const int h = libro.agregarHoja(QStringLiteral("Hoja1"));
        libro.sinCuadricula(h);
        LibroXlsx::Pagina p;
        p.apaisada = true;
        p.papel = 1;
        p.paginasAncho = 1;
        p.izquierdo = 0.9843;
        p.margenEncabezado = 0.315;
        // {comuna} stays in the header as written until completarEncabezados replaces it after
        // reopening.
        p.encabezado = QStringLiteral("&LMunicipalidad de {comuna}");
        p.pie = QStringLiteral("&RPágina &P de &N");
        p.repetirDesde = 3;
        p.repetirHasta = 4;
        p.areaDesde = celda("A1");
        p.areaHasta = celda("C9");
        libro.pagina(h, p);
        // Column 3 carries the caja format, so cells later written in it without a format get its
        // borders.
        libro.columna(h, 3, LibroXlsx::anchoMostrado(12), fCaja);
        libro.fila(h, 3, 40);
        // A height of 0 with the hidden flag set hides row 6.
        libro.fila(h, 6, 0, true);
        libro.unir(h, celda("A3"), celda("B3"));
        // The leading and trailing blanks must survive both saving and reopening.
        libro.texto(h, celda("A3"), QStringLiteral(" Tramo "), fCaja);
        libro.vacia(h, celda("B3"), fCaja);
        libro.formula(h, celda("C5"), QStringLiteral("=SUM(C7,C8)"), fCaja);
        libro.vacia(h, celda("A8"), fLinea);
        libro.nombrarFilas(QStringLiteral("Bloque"), h, 7, 8);
        const QString ruta = guardar(libro, QStringLiteral("disenada.xlsx"));
        QVERIFY(!ruta.isEmpty());

        const pruebas::LectorXlsx x(ruta);
        const std::string hoja = "xl/worksheets/sheet1.xml";
        const auto& doc = x.xml(hoja);
        const auto ps = doc.select_node("/worksheet/pageSetup").node();
        QCOMPARE(ps.attribute("paperSize").as_int(), 1);
        QCOMPARE(QString::fromUtf8(ps.attribute("orientation").value()),
                 QStringLiteral("landscape"));
        // as_int(1) defaults to 1, so this check also passes if fitToWidth is missing.
        QCOMPARE(ps.attribute("fitToWidth").as_int(1), 1);
        // Here the default of 1 fails the check, so fitToHeight must be written explicitly as 0:
        // one page wide and any number of pages tall.
        QCOMPARE(ps.attribute("fitToHeight").as_int(1), 0);
        QVERIFY(doc.select_node("/worksheet/sheetPr/pageSetUpPr[@fitToPage='1']"));
        QVERIFY(doc.select_node("//sheetView[@showGridLines='0']"));
        const auto pm = doc.select_node("/worksheet/pageMargins").node();
        QCOMPARE(pm.attribute("left").as_double(), 0.9843);
        QCOMPARE(pm.attribute("header").as_double(), 0.315);
        QCOMPARE(QString::fromUtf8(doc.select_node("//oddFooter").node().text().get()),
                 QStringLiteral("&RPágina &P de &N"));
        QCOMPARE(nombre(x, "_xlnm.Print_Titles"), QStringLiteral("Hoja1!$3:$4"));
        QCOMPARE(nombre(x, "_xlnm.Print_Area"), QStringLiteral("Hoja1!$A$1:$C$9"));
        QCOMPARE(doc.select_node("//row[@r='3']").node().attribute("ht").as_double(), 40.0);
        QVERIFY(doc.select_node("//row[@r='6']").node().attribute("hidden").as_bool());
        QVERIFY(doc.select_node("//mergeCell[@ref='A3:B3']"));
        // The formula was given as "=SUM(C7,C8)" and is stored without the leading equals sign.
        QCOMPARE(QString::fromUtf8(x.celda(hoja, "C5").child("f").text().get()),
                 QStringLiteral("SUM(C7,C8)"));
        const auto xf = x.xf(x.estilo(hoja, "A3"));
        QCOMPARE(xf.child("alignment").attribute("textRotation").as_int(), 90);
        QVERIFY(xf.child("alignment").attribute("wrapText").as_bool());
        QVERIFY(x.negrita(hoja, "A3"));
        // B3 is written empty with caja, so it keeps the box's borders inside the merged area.
        QCOMPARE(x.lado(hoja, "B3", "left"), QStringLiteral("thin"));
        // The default of 1 makes this check require an explicit locked="0".
        QCOMPARE(x.xf(x.estilo(hoja, "A8")).child("protection").attribute("locked").as_int(1), 0);
        QCOMPARE(x.lado(hoja, "A8", "bottom"), QStringLiteral("thin"));
        // linea has only a bottom border, so A8 has no top side.
        QVERIFY(x.lado(hoja, "A8", "top").isEmpty());

        formatos::Libro llenado;
        QVERIFY2(llenado.abrir(ruta), qPrintable(llenado.error()));
        QCOMPARE(llenado.texto(celda("A3")), QStringLiteral(" Tramo "));
        int desde = 0, hasta = 0;
        QVERIFY(llenado.filasDeNombre(QStringLiteral("Bloque"), &desde, &hasta));
        QCOMPARE(desde, 7);
        QCOMPARE(hasta, 8);
        // Two rows go in at 5. The formula in C5 moves to C7, and Bloque 7:8 becomes 9:10.
        llenado.insertarFilas(5, 2);
        // The new C5 gets a number but no format of its own.
        llenado.escribirNumero(celda("C5"), 12.5);
        llenado.completarEncabezados(QStringLiteral("{comuna}"), QStringLiteral("Ñuñoa"));
        const QString salida = dir.filePath(QStringLiteral("llenada.xlsx"));
        QVERIFY2(llenado.guardarComo(pruebas::salida(salida)), qPrintable(llenado.error()));
        const pruebas::LectorXlsx y(salida);
        QCOMPARE(nombre(y, "Bloque"), QStringLiteral("Hoja1!$9:$10"));
        QCOMPARE(y.valor(hoja, "C5"), QStringLiteral("12.5"));
        QCOMPARE(y.lado(hoja, "C5", "left"), QStringLiteral("thin")); // the column's style
        // The moved formula keeps its text exactly as written.
        QCOMPARE(QString::fromUtf8(y.celda(hoja, "C7").child("f").text().get()),
                 QStringLiteral("SUM(C7,C8)"));
        QVERIFY(!y.celda(hoja, "C7").child("v")); // recalculated on opening
        QCOMPARE(QString::fromUtf8(y.xml(hoja).select_node("//oddHeader").node().text().get()),
                 QStringLiteral("&LMunicipalidad de Ñuñoa"));
    }
};

TELPA_PRUEBA(TestLibroXlsx)
#include "TestLibroXlsx.moc"
