/*
 * Writes the campaign template once into a temporary directory and checks it three ways: read back
 * through the same table reader the import uses, opened as raw workbook XML to inspect data
 * validations, column styles, named ranges and sheet state, and compared part by part with the
 * copy shipped under templates/. initTestCase must run before the others, since every test reads
 * `ruta`, and the temporary directory lives as long as the test object, so the file stays for all
 * three tests.
 */
#include "LectorXlsx.h"
#include "RegistroPruebas.h"
#include "SalidaPruebas.h"

#include "evaluation/ColumnasEncuesta.h"
#include "formats/LectorTabla.h"
#include "formats/Libro.h"
#include "survey/PlantillaCampana.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using evaluation::columnasEncuesta;
using evaluation::TipoColumna;

class TestPlantillaCampana : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString ruta;

private slots:
    void initTestCase() {
        // The file name is the template's own constant, so the same name also locates the shipped
        // copy in plantillaDistribuidaAlDia.
        ruta = dir.filePath(QString::fromLatin1(campana::kNombrePlantilla));
        QString error;
        QVERIFY2(campana::escribirPlantilla(pruebas::salida(ruta), &error), qPrintable(error));
    }

    // The import reads the data sheet: its header is every column's caption, and no row more.
    void hojaDeDatosLeida() {
        formatos::LectorTabla lector;
        QVERIFY2(lector.abrir(ruta), qPrintable(lector.error()));
        // The workbook also holds a "Listas" sheet, so this checks that the reader picked the data
        // sheet.
        QCOMPARE(lector.descripcion(), QStringLiteral("hoja «Campaña»"));
        formatos::FilaTabla fila;
        QVERIFY(lector.siguiente(fila));
        QStringList titulos;
        for (const auto& c : columnasEncuesta() + evaluation::columnasInspeccion())
            titulos << c.titulo;
        QCOMPARE(fila.celdas, titulos);
        // A second call returning false with an empty error means the sheet ends after the header,
        // not that reading failed.
        QVERIFY(!lector.siguiente(fila));
        QCOMPARE(lector.error(), QString());
    }

    // Each list column's drop-down names a range that holds exactly the form's entries; the
    // code and text columns are text-formatted, so Excel keeps 01101 as typed.
    void listasYFormatos() {
        const pruebas::LectorXlsx x(ruta);
        QVERIFY(x.valido());
        const std::string hoja = "xl/worksheets/sheet1.xml";
        const std::string listas = "xl/worksheets/sheet3.xml";
        const auto validaciones =
            x.xml(hoja).select_nodes("/worksheet/dataValidations/dataValidation");
        // One validation per column, survey and inspection alike; the loop below pairs validation
        // i with column i, so they must appear in column order.
        QCOMPARE(validaciones.size(),
                 std::size_t(columnasEncuesta().size() + evaluation::columnasInspeccion().size()));
        for (qsizetype i = 0; i < columnasEncuesta().size(); ++i) {
            const evaluation::ColumnaEncuesta& c = columnasEncuesta().at(i);
            const pugi::xml_node v = validaciones[std::size_t(i)].node();
            // Chopping the last character drops the single-digit row 2 from the reference, leaving
            // the column letters, e.g. "C2" gives "C"; the validation range must then start at row
            // 2 of that column, just below the header.
            const QString columna = formatos::referencia({2, int(i + 1)}).chopped(1);
            QVERIFY2(QString::fromUtf8(v.attribute("sqref").value()).startsWith(columna + "2:"),
                     qPrintable(c.nombre));
            const pugi::xml_node col =
                x.xml(hoja)
                    .select_node(
                        ("/worksheet/cols/col[@min='" + std::to_string(i + 1) + "']").c_str())
                    .node();
            const int formato =
                x.xf(col.attribute("style").as_int()).attribute("numFmtId").as_int();
            // numFmtId 49 is the spreadsheet's built-in text format "@".
            if (c.tipo == TipoColumna::Comuna || c.tipo == TipoColumna::Texto)
                QCOMPARE(formato, 49);
            if (c.tipo != TipoColumna::Lista)
                continue;
            QCOMPARE(v.attribute("type").value(), "list");
            // A list validation's formula1 holds a defined name, not the entries; it is resolved
            // through workbook.xml.
            const std::string nombre = v.child("formula1").text().get();
            const QString rango = QString::fromUtf8(
                x.xml("xl/workbook.xml")
                    .select_node(
                        ("/workbook/definedNames/definedName[@name='" + nombre + "']").c_str())
                    .node()
                    .text()
                    .get());
            // 'Listas'!$C$2:$C$6
            QVERIFY2(rango.startsWith(QStringLiteral("'Listas'!$")), qPrintable(rango));
            // For "'Listas'!$C$2:$C$6", splitting on '$' gives section 1 "C" and section 4 "6";
            // entries are read from C2 downwards, and five entries must end at row 6.
            const QString letra = rango.section(u'$', 1, 1);
            QStringList entradas;
            for (int k = 0; k < c.lista->size(); ++k)
                entradas << x.valor(listas, (letra + QString::number(k + 2)).toLatin1());
            QCOMPARE(entradas, *c.lista);
            QCOMPARE(rango.section(u'$', 4, 4).toInt(), c.lista->size() + 1);
        }
        QCOMPARE(x.xml("xl/workbook.xml")
                     .select_node("/workbook/sheets/sheet[@name='Listas']")
                     .node()
                     .attribute("state")
                     .value(),
                 "hidden");
    }

    // The copy shipped in templates/ is the one the program writes.
    void plantillaDistribuidaAlDia() {
        const pruebas::LectorXlsx propia(ruta);
        const pruebas::LectorXlsx distribuida(QStringLiteral(TELPA_DIR_FUENTES "/templates/") +
                                              QString::fromLatin1(campana::kNombrePlantilla));
        // Comparing the part lists first makes a part present in only one file fail here instead
        // of being skipped by the loop.
        QCOMPARE(distribuida.partes(), propia.partes());
        for (const QString& p : propia.partes())
            QVERIFY2(distribuida.texto(p.toStdString()) == propia.texto(p.toStdString()),
                     qPrintable(p + QStringLiteral(" difiere: regenere la plantilla con "
                                                   "«telpavidu plantilla»")));
    }
};

TELPA_PRUEBA(TestPlantillaCampana)
#include "TestPlantillaCampana.moc"
