/*
 * Tests writing CSV: campoCsv decides the quoting of one field for a separator and a Comillas
 * mode, lineaCsv joins fields into a line, and TextoCsv collects whole records into bytes with an
 * optional byte-order mark and a chosen line end. Each case compares the produced text or bytes
 * with a literal expectation.
 */
#include "RegistroPruebas.h"

#include "formats/Csv.h"

#include <QTest>

using formatos::Comillas;

class TestCsv : public QObject {
    Q_OBJECT

private slots:
    // A field is quoted exactly when a reader would otherwise cut it or lose a quote.
    void campo_data() {
        // The separator is passed as the first character of the row's string, so rows can use ";",
        // "," or a tab.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("separador");
        QTest::addColumn<bool>("siempre");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("simple") << "ASFALTO"
                                << ";" << false << "ASFALTO";
        QTest::newRow("vacío") << ""
                               << ";" << false << "";
        // The same "10,5" stays bare with a semicolon separator but is quoted when the separator
        // is a comma.
        QTest::newRow("coma decimal con punto y coma") << "10,5"
                                                       << ";" << false << "10,5";
        QTest::newRow("coma decimal con coma") << "10,5"
                                               << "," << false << "\"10,5\"";
        QTest::newRow("separador") << "b;c"
                                   << ";" << false << "\"b;c\"";
        QTest::newRow("tabulación como separador") << "a\tb"
                                                   << "\t" << false << "\"a\tb\"";
        // Quotes inside a field are doubled and the field is wrapped: d "e" is written as "d
        // ""e""".
        QTest::newRow("comillas dobladas") << "d \"e\""
                                           << ";" << false << "\"d \"\"e\"\"\"";
        QTest::newRow("salto de línea") << "dos\nlíneas"
                                        << ";" << false << "\"dos\nlíneas\"";
        QTest::newRow("retorno de carro") << "a\rb"
                                          << ";" << false << "\"a\rb\"";
        // Blanks at the ends do not trigger quoting in SiHacenFalta mode. Siempre wraps every
        // field, the empty one too.
        QTest::newRow("blancos a los lados") << " a "
                                             << ";" << false << " a ";
        QTest::newRow("siempre") << "AnchoTramo"
                                 << ";" << true << "\"AnchoTramo\"";
        QTest::newRow("siempre, vacío") << ""
                                        << ";" << true << "\"\"";
        QTest::newRow("siempre, con comillas") << "«x» \"y\""
                                               << ";" << true << "\"«x» \"\"y\"\"\"";
    }
    void campo() {
        QFETCH(QString, texto);
        QFETCH(QString, separador);
        QFETCH(bool, siempre);
        QFETCH(QString, esperado);
        QCOMPARE(formatos::campoCsv(texto, separador.at(0),
                                    siempre ? Comillas::Siempre : Comillas::SiHacenFalta),
                 esperado);
    }

    // With no separator given, lineaCsv uses ";". An empty last field leaves a trailing separator,
    // and an empty list gives an empty string.
    void linea() {
        QCOMPARE(formatos::lineaCsv({"a", "b;c", "d \"e\"", ""}),
                 QStringLiteral("a;\"b;c\";\"d \"\"e\"\"\";"));
        QCOMPARE(formatos::lineaCsv({}), QString());
    }

    // The byte-order mark and the line end as asked; fields of a record added one by one.
    void archivo_data() {
        QTest::addColumn<bool>("marca");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QByteArray>("esperado");
        // The second row expects the three UTF-8 byte-order mark bytes in front, and CR LF after
        // each record.
        QTest::newRow("sin marca, \\n") << false << false << QByteArray("Año;x\n3;\"y;z\"\n");
        QTest::newRow("con marca, \\r\\n") << true << true
                                           << QByteArray("\xEF\xBB\xBF"
                                                         "Año;x\r\n3;\"y;z\"\r\n");
    }
    void archivo() {
        QFETCH(bool, marca);
        QFETCH(bool, windows);
        // The options are the separator, whether to write the mark, and whether to end lines with
        // CR LF.
        formatos::TextoCsv csv({u';', marca, windows});
        // fila writes a whole record, while campo adds fields to the open record one at a time
        // until terminarFila ends it; "y;z" gets quoted like any other field.
        csv.fila({QStringLiteral("Año"), QStringLiteral("x")});
        csv.campo(QStringLiteral("3")).campo(QStringLiteral("y;z"));
        csv.terminarFila();
        QTEST(csv.bytes(), "esperado");
    }
};

TELPA_PRUEBA(TestCsv)
#include "TestCsv.moc"
