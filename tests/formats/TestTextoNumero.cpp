/*
 * Checks the number text helpers of formatos as data-driven Qt tests. formatear renders a value by
 * a Patron, with points between thousands and a comma before decimals. textoPlano and
 * textoPlanoSimple give ungrouped text, and leerNumeroTexto, leerNumero, leer and leerCampo read
 * text back. Each _data slot builds rows that the slot of the same name fetches by column name and
 * compares. valorPlanoComoSuTexto ties the two directions together: for fixed and random values,
 * valorPlano must equal, bit for bit, what leerNumeroTexto reads from textoPlano's text.
 */
#include "RegistroPruebas.h"

#include "formats/Numero.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

using formatos::Patron;

class TestTextoNumero : public QObject {
    Q_OBJECT

private slots:
    void patrones_data() {
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("patron");
        QTest::addColumn<QString>("esperado");
        // The pattern travels as an int column, so each row holds a plain int; patrones turns it
        // back into a Patron.
        const int uno = int(Patron::UnDecimal), opc = int(Patron::DecimalOpcional),
                  ent = int(Patron::Entero), dos = int(Patron::DosDecimales);
        QTest::newRow("cero") << 0.0 << uno << "0,0";
        // One decimal: 1234.5 gives 1.234,5, with a point grouping the thousands and a comma
        // before the decimal.
        QTest::newRow("miles y media") << 1234.5 << uno << "1.234,5";
        QTest::newRow("redondeo") << 12.57 << uno << "12,6";
        // Halves away from zero on the decimal value, not on its binary tail.
        QTest::newRow("0,15") << 0.15 << uno << "0,2";
        QTest::newRow("0,05") << 0.05 << uno << "0,1";
        QTest::newRow("2,75") << 2.75 << uno << "2,8";
        // 999.95 rounds up to 1000,0, so the carry runs through the integer part and opens a new
        // group of thousands.
        QTest::newRow("acarreo") << 999.95 << uno << "1.000,0";
        QTest::newRow("millones") << 1234567.25 << uno << "1.234.567,3";
        QTest::newRow("negativo") << -1234.56 << uno << "-1.234,6";
        // -0.04 rounds to zero and its text carries no minus sign, while -1234.56 keeps its sign.
        QTest::newRow("cero negativo sin signo") << -0.04 << uno << "0,0";
        // With DecimalOpcional a whole value keeps its trailing comma: 12.0 gives "12,".
        QTest::newRow("coma sola") << 12.0 << opc << "12,";
        QTest::newRow("decimal opcional") << 12.5 << opc << "12,5";
        // 12.04 rounds to 12,0 and is then written like a whole value, "12,".
        QTest::newRow("decimal que redondea a 0") << 12.04 << opc << "12,";
        QTest::newRow("entero agrupado") << 1234.0 << ent << "1.234";
        // Entero rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, not the even 2 or
        // -2.
        QTest::newRow("entero mitad") << 2.5 << ent << "3";
        QTest::newRow("entero mitad negativa") << -2.5 << ent << "-3";
        QTest::newRow("entero acarreo") << 999999.5 << ent << "1.000.000";
        // 1e15 is exact in a double, so all sixteen digits show, grouped in threes.
        QTest::newRow("grande") << 1e15 << ent << "1.000.000.000.000.000";
        QTest::newRow("dos decimales") << 0.25 << dos << "0,25";
        QTest::newRow("dos decimales sin binario") << 0.35 << dos << "0,35";
        QTest::newRow("dos decimales agrupado") << 150000.0 << dos << "150.000,00";
        // 2.005 is stored slightly below 2.005, yet the row expects 2,01, so the two-decimal
        // pattern rounds the decimal value as 0.15 does.
        QTest::newRow("dos decimales redondeo") << 2.005 << dos << "2,01";
        // A NaN has no text; the row expects QString().
        QTest::newRow("no finito") << std::numeric_limits<double>::quiet_NaN() << uno << QString();
    }
    void patrones() {
        QFETCH(double, valor);
        QFETCH(int, patron);
        QFETCH(QString, esperado);
        QCOMPARE(formatos::formatear(valor, Patron(patron)), esperado);
    }

    void textoPlano_data() {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("entero") << 12.0 << "12";
        QTest::newRow("decimal") << 1.5 << "1,5";
        // textoPlano never groups thousands: 1234.25 stays 1234,25.
        QTest::newRow("sin puntos de miles") << 1234.25 << "1234,25";
        // 0.1 + 0.2 is 0.30000000000000004 as a double, yet the expected text is 0,3, without the
        // binary tail.
        QTest::newRow("cola binaria") << 0.1 + 0.2 << "0,3";
        QTest::newRow("pequeño") << 0.001 << "0,001";
        QTest::newRow("negativo") << -3.0 << "-3";
        // 1e20 is written with all its digits, never with an exponent, which lectura refuses.
        QTest::newRow("grande") << 1e20 << "100000000000000000000";
        QTest::newRow("cero") << 0.0 << "0";
    }
    void textoPlano() {
        QFETCH(double, valor);
        QFETCH(QString, esperado);
        QCOMPARE(formatos::textoPlano(valor), esperado);
    }

    void textoPlanoSimple() {
        // A single keeps 7 significant digits: its binary tail must not show.
        QCOMPARE(formatos::textoPlanoSimple(0.7f), QStringLiteral("0,7"));
        // 1.05f is not exactly 1.05, but at seven significant digits it reads 1,05.
        QCOMPARE(formatos::textoPlanoSimple(1.05f), QStringLiteral("1,05"));
        QCOMPARE(formatos::textoPlanoSimple(2.0f), QStringLiteral("2"));
    }

    // The value a plain text reads back as, found without the text, is that value to the bit:
    // halves, carries, both singles and doubles, tiny and huge ones, and the limits of a double.
    void valorPlanoComoSuTexto() {
        // Fixed cases: both zeros, halves, a carry, the smallest subnormal 5e-324 and the largest
        // finite double.
        QList<double> valores = {0.0,
                                 -0.0,
                                 0.5,
                                 0.15,
                                 2.675,
                                 999999.95,
                                 1e-5,
                                 1e22,
                                 1e300,
                                 1e-300,
                                 5e-324,
                                 1.7976931348623157e308,
                                 -7.5,
                                 0.1 + 0.2,
                                 123456789012345.6,
                                 9.999999999999999e14};
        // A fixed seed gives the same 50000 values on every run, so a failing value comes back on
        // the next run.
        QRandomGenerator azar(20261213);
        for (int i = 0; i < 50000; ++i) {
            // generateDouble is in [0, 1), so mantisa lies in [0, 10).
            const double mantisa = azar.generateDouble() * 10;
            // Decimal values with few digits (most indices and costs), and any double.
            const double v =
                i % 2 ? std::round(mantisa * 1e4) / 1e4 * std::pow(10, azar.bounded(-8, 12))
                      : mantisa * std::pow(10, azar.bounded(-300, 300));
            // Values whose index is a multiple of 3 are negated, so about a third are negative.
            valores << (i % 3 ? v : -v);
        }
        // Both empty match; otherwise memcmp compares the stored bytes, so even a one-unit
        // difference in the last place fails.
        const auto igual = [](std::optional<double> a, std::optional<double> b) {
            return a.has_value() == b.has_value() &&
                   (!a || std::memcmp(&*a, &*b, sizeof(double)) == 0 ||
                    (*a == 0 && *b == 0)); // the text of -0 is "0"
        };
        for (const double v : valores) {
            // The message prints 17 significant digits, enough to name any double exactly; 9 do
            // the same for a float below.
            QVERIFY2(
                igual(formatos::valorPlano(v), formatos::leerNumeroTexto(formatos::textoPlano(v))),
                qPrintable(QString::number(v, 'g', 17)));
            // Each double is also narrowed to float to check the single-precision pair in the same
            // way.
            const float f = float(v);
            QVERIFY2(igual(formatos::valorPlanoSimple(f),
                           formatos::leerNumeroTexto(formatos::textoPlanoSimple(f))),
                     qPrintable(QString::number(f, 'g', 9)));
        }
        // Infinity and NaN give no value from either plain reader.
        QVERIFY(!formatos::valorPlano(std::numeric_limits<double>::infinity()));
        QVERIFY(!formatos::valorPlanoSimple(std::numeric_limits<float>::quiet_NaN()));
    }

    void lectura_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("legible");
        QTest::addColumn<double>("valor");
        QTest::newRow("agrupado") << "1.234,5" << true << 1234.5;
        // A comma alone at either end marks the decimals: "12," reads 12 and ",5" reads 0.5.
        QTest::newRow("coma final") << "12," << true << 12.0;
        QTest::newRow("coma inicial") << ",5" << true << 0.5;
        QTest::newRow("miles") << "150.000" << true << 150000.0;
        // A point is never read as a decimal separator, nor dropped where it groups nothing.
        QTest::newRow("punto decimal") << "12.5" << false << 0.0;
        // After a point a group must have exactly three digits, so 1.2345 is refused.
        QTest::newRow("miles mal puestos") << "1.2345" << false << 0.0;
        QTest::newRow("cero de miles") << "0.500" << false << 0.0;
        // Blanks around the digits are ignored.
        QTest::newRow("blancos") << " 7 " << true << 7.0;
        QTest::newRow("negativo") << "-3,5" << true << -3.5;
        QTest::newRow("vacío") << "" << false << 0.0;
        QTest::newRow("solo coma") << "," << false << 0.0;
        QTest::newRow("letras") << "abc" << false << 0.0;
        QTest::newRow("cifra y letra") << "1a" << false << 0.0;
        QTest::newRow("dos comas") << "1,2,3" << false << 0.0;
        // An exponent is not a number here, though the C library would read it.
        QTest::newRow("exponente") << "1e5" << false << 0.0;
    }
    void lectura() {
        QFETCH(QString, texto);
        QFETCH(bool, legible);
        QFETCH(double, valor);
        const std::optional<double> v = formatos::leerNumeroTexto(texto);
        QCOMPARE(v.has_value(), legible);
        // leerNumero is compared in every row, so for unreadable text it must give 0.0, the value
        // each false row holds.
        QCOMPARE(formatos::leerNumero(texto), valor);
    }

    // The one reading of fields and files: the same text gives the same value or the same
    // refusal, by the rule of its kind.
    void leerSegunRegla_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("regla");
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("falla");
        // The failure kind travels as an int like Patron; Ninguna marks a row that must read.
        const int ninguna = int(formatos::FallaNumero::Ninguna);
        QTest::newRow("costo") << "0,25"
                               << "monto" << 0.25 << ninguna;
        QTest::newRow("presupuesto") << "150.000"
                                     << "monto" << 150000.0 << ninguna;
        QTest::newRow("presupuesto con decimales") << "1.234.567,89"
                                                   << "monto" << 1234567.89 << ninguna;
        QTest::newRow("conteo agrupado") << "1.200"
                                         << "conteo" << 1200.0 << ninguna;
        QTest::newRow("medida") << "1.250,5"
                                << "medida" << 1250.5 << ninguna;
        // A count accepts leading zeros: 007 reads 7.
        QTest::newRow("ceros a la izquierda") << "007"
                                              << "conteo" << 7.0 << ninguna;
        // Each rule has its own decimal limit: monto takes 0,25 but not 0,255, medida takes
        // 1.250,5 but not 3,25, and conteo refuses any comma, even in 12,0.
        QTest::newRow("tres decimales") << "0,255"
                                        << "monto" << 0.0 << int(formatos::FallaNumero::Decimales);
        QTest::newRow("dos decimales en una medida")
            << "3,25"
            << "medida" << 0.0 << int(formatos::FallaNumero::Decimales);
        QTest::newRow("coma en un conteo")
            << "12,0"
            << "conteo" << 0.0 << int(formatos::FallaNumero::Decimales);
        QTest::newRow("punto decimal")
            << "0.25"
            << "monto" << 0.0 << int(formatos::FallaNumero::PuntoDecimal);
        // A bad group is reported as Miles even when decimals follow.
        QTest::newRow("miles mal puestos") << "1.2345,6"
                                           << "monto" << 0.0 << int(formatos::FallaNumero::Miles);
        // -3 fails as Negativo under conteo, though leerNumeroTexto reads -3,5.
        QTest::newRow("negativo") << "-3"
                                  << "conteo" << 0.0 << int(formatos::FallaNumero::Negativo);
        // Thirteen digits fail as Cifras in a count.
        QTest::newRow("trece cifras") << "1234567890123"
                                      << "conteo" << 0.0 << int(formatos::FallaNumero::Cifras);
        // Text made only of blanks fails as Vacio, while "7 m" fails as NoEsNumero.
        QTest::newRow("vacío") << " "
                               << "medida" << 0.0 << int(formatos::FallaNumero::Vacio);
        QTest::newRow("letras") << "7 m"
                                << "medida" << 0.0 << int(formatos::FallaNumero::NoEsNumero);
    }
    void leerSegunRegla() {
        QFETCH(QString, texto);
        QFETCH(QString, regla);
        QFETCH(double, valor);
        QFETCH(int, falla);
        // Any rule name other than monto or medida falls to kConteo.
        const formatos::ReglaNumero r = regla == QLatin1String("monto")    ? formatos::kMonto
                                        : regla == QLatin1String("medida") ? formatos::kMedida
                                                                           : formatos::kConteo;
        const formatos::LecturaNumero l = formatos::leer(texto, r);
        QCOMPARE(int(l.falla), falla);
        // A value is present exactly when the failure is Ninguna; value_or(0.0) then matches the
        // 0.0 of failing rows.
        QCOMPARE(l.valor.has_value(), falla == int(formatos::FallaNumero::Ninguna));
        QCOMPARE(l.valor.value_or(0.0), valor);
    }

    void campoSinSigno() {
        // A field holds digits only: a pasted sign reads as nothing, not as a negative length.
        QCOMPARE(formatos::leerCampo(QStringLiteral("-5")), 0.0);
        // A plus sign is refused as well, so no sign of either kind passes.
        QCOMPARE(formatos::leerCampo(QStringLiteral("+5")), 0.0);
        // Grouped thousands and a decimal comma still read in a field.
        QCOMPARE(formatos::leerCampo(QStringLiteral("1.234,5")), 1234.5);
    }
};

// The class is handed to TELPA_PRUEBA; the moc include that follows builds the Q_OBJECT code of a
// class declared in a .cpp file.
TELPA_PRUEBA(TestTextoNumero)
#include "TestTextoNumero.moc"
