/*
 * Tests how numeric fields react to editing, as pure functions on a field state: FormatearNumero
 * rewrites a field after an edit, given the text before it; TeclaNumero decides one typed key;
 * SaltarConEnter and SeleccionarTexto cover the rest. Each case writes a field in a notation that
 * desdeNotacion turns into an EstadoCampo and that notacion writes back after the call, so the
 * result is compared as text. In the rows, a bar marks the cursor and brackets mark the selected
 * text. A refusal is checked by its exact sentence, and an empty sentence means the change was
 * taken.
 */
#include "RegistroPruebas.h"

#include "NotacionCampo.h"
#include "fields/ComportamientoCampos.h"

#include <QTest>

using pruebas::desdeNotacion;
using pruebas::notacion;

namespace {

// Maps a row's type name to one of the three field kinds. Any name other than "entero" or "monto"
// falls to kCampoMedida, so a misspelt name in a row silently tests the measure kind. The rows
// show the kinds' rules: medida takes one decimal, monto two, entero none.
const fields::TipoNumerico& tipoCampo(const QString& nombre) {
    if (nombre == QLatin1String("entero"))
        return fields::kCampoEntero;
    if (nombre == QLatin1String("monto"))
        return fields::kCampoMonto;
    return fields::kCampoMedida;
}

} // namespace

class TestComportamientoCampos : public QObject {
    Q_OBJECT

private slots:
    // Changes the key handling did not make, against the text before them.
    void formatearNumero_data() {
        // tipo picks the field kind, anterior is the field before the edit, despues is the field
        // as the edit left it, esperado is the field once FormatearNumero has worked on it, and
        // motivo is the refusal sentence, empty when the edit is taken.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<QString>("despues");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("motivo");
        // A "5" typed over a lone program-written zero keeps the ",0" that the edit dropped, and
        // the cursor stays before the comma.
        QTest::newRow("escrito por el programa") << "medida"
                                                 << "0|,0"
                                                 << "5|"
                                                 << "5|,0"
                                                 << "";
        // Emptying a field puts back a zero with the kind's decimals, here "0|,0"; for entero
        // there is no decimal part, so it becomes "0|".
        QTest::newRow("vacío") << "medida"
                               << "[12,5]"
                               << "|"
                               << "0|,0"
                               << "";
        QTest::newRow("vacío entero") << "entero"
                                      << "[12]"
                                      << "|"
                                      << "0|"
                                      << "";
        // Deleting a decimal refills it with a zero after the cursor, so the field keeps its
        // number of decimals: "12,5|" becomes "12,|0", and for monto "0,25|" becomes "0,2|0".
        QTest::newRow("retroceso en los decimales") << "medida"
                                                    << "12,5|"
                                                    << "12,|"
                                                    << "12,|0"
                                                    << "";
        QTest::newRow("retroceso en dos decimales") << "monto"
                                                    << "0,25|"
                                                    << "0,2|"
                                                    << "0,2|0"
                                                    << "";
        // Removing the last digit of "1.234" leaves 123, which no longer needs a thousands point,
        // so it is regrouped as "123|".
        QTest::newRow("cifra borrada reagrupa") << "entero"
                                                << "1.234|"
                                                << "1.23|"
                                                << "123|"
                                                << "";
        // Backspace over the comma cannot remove it: the comma comes back and the cursor lands
        // before it. Delete over the comma instead leaves the cursor after it ("12,|50").
        QTest::newRow("retroceso sobre la coma") << "medida"
                                                 << "12,|5"
                                                 << "12|5"
                                                 << "12|,5"
                                                 << "";
        QTest::newRow("suprimir la coma") << "monto"
                                          << "12|,50"
                                          << "12|50"
                                          << "12,|50"
                                          << "";
        // Backspace over a thousands point removes the digit before it: "1.|234" loses the 1 and
        // becomes "|234". Delete over the point removes the digit after it: "1|.234" becomes
        // "1|34".
        QTest::newRow("retroceso sobre el punto") << "entero"
                                                  << "1.|234"
                                                  << "1|234"
                                                  << "|234"
                                                  << "";
        QTest::newRow("suprimir el punto") << "entero"
                                           << "1|.234"
                                           << "1|234"
                                           << "1|34"
                                           << "";
        // Pasted text that is already grouped is taken as it stands, and the missing ",00" is
        // added after it.
        QTest::newRow("pegar agrupado") << "monto"
                                        << "[0,00]"
                                        << "150.000|"
                                        << "150.000|,00"
                                        << "";
        // A digit inserted inside a number regroups it: 1235 followed by 4 is 12354, written
        // "12.35|4", with the cursor still before the 4.
        QTest::newRow("pegar una cifra en el medio") << "entero"
                                                     << "1.23|4"
                                                     << "1.235|4"
                                                     << "12.35|4"
                                                     << "";
        // In every refused row esperado equals anterior: the field goes back to its state before
        // the paste, selection included, and motivo names the rule that was broken.
        QTest::newRow("pegar dos decimales") << "medida"
                                             << "[0,0]"
                                             << "2,75|"
                                             << "[0,0]"
                                             << "Este campo admite un decimal";
        QTest::newRow("pegar tres decimales") << "monto"
                                              << "[0,00]"
                                              << "0,255|"
                                              << "[0,00]"
                                              << "Este campo admite dos decimales";
        // A pasted point before decimals is refused. A typed point is different: it acts as a
        // comma (see "punto como coma").
        QTest::newRow("pegar punto decimal") << "monto"
                                             << "[0,00]"
                                             << "0.25|"
                                             << "[0,00]"
                                             << "Escriba los decimales con coma; el punto solo "
                                                "separa los miles";
        QTest::newRow("pegar letras") << "medida"
                                      << "[7,0]"
                                      << "abc|"
                                      << "[7,0]"
                                      << "Este campo admite solo cifras";
        QTest::newRow("pegar negativo") << "entero"
                                        << "[7]"
                                        << "-5|"
                                        << "[7]"
                                        << "Este campo no admite números negativos";
        // "1.50" has only two digits after the thousands point, so it is refused with an example
        // of correct grouping.
        QTest::newRow("pegar miles mal puestos") << "entero"
                                                 << "[7]"
                                                 << "1.50|"
                                                 << "[7]"
                                                 << "El punto solo separa los miles (1.500)";
    }
    // Calls FormatearNumero with the state after the edit, the state before it, the field kind and
    // a sentence to fill. It returns whether the edit was taken.
    void formatearNumero() {
        QFETCH(QString, tipo);
        QFETCH(QString, anterior);
        QFETCH(QString, despues);
        QFETCH(QString, esperado);
        // e starts as the edited text because FormatearNumero rewrites it in place; only e is
        // compared afterwards.
        fields::EstadoCampo e = desdeNotacion(despues);
        QString motivo;
        const bool tomado =
            fields::FormatearNumero(e, desdeNotacion(anterior), tipoCampo(tipo), &motivo);
        QCOMPARE(notacion(e), esperado);
        QTEST(motivo, "motivo");
        // The returned flag and the sentence must agree: the edit is taken exactly when no reason
        // was written.
        QCOMPARE(tomado, motivo.isEmpty());
    }

    // One key into a numeric field: the field after it, why it was refused, the flag, and
    // whether the focus moves on. Typing sequences are in TestCampos, on real fields.
    void teclaNumero_data() {
        // grupo is the value that the Tecleo is built from. The rows use -1 for plain typing, and
        // 2 or 3 for the cases judged against a thousands group already typed. tecla is the key's
        // code as an int: 8 is backspace and 13 is Enter. entradaDecimal is the flag TeclaNumero
        // sets, and salta is its return value.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("antes");
        QTest::addColumn<int>("grupo");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("despues");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<bool>("entradaDecimal");
        QTest::addColumn<bool>("salta");
        const QString unDecimal = QStringLiteral("Este campo admite un decimal");
        const QString miles = QStringLiteral("Tras el punto de miles van tres cifras");
        QTest::newRow("cifra ante la coma") << "medida"
                                            << "12|,0" << -1 << int('5') << "125|,0"
                                            << "" << false << false;
        // A fourth digit before the comma brings in the thousands point: "123|,0" plus 4 gives
        // "1.234|,0".
        QTest::newRow("cuarta cifra agrupa") << "medida"
                                             << "123|,0" << -1 << int('4') << "1.234|,0"
                                             << "" << false << false;
        // A digit typed over a selection replaces the whole selection but keeps the decimal part,
        // so "[0,0]" plus 1 gives "1|,0".
        QTest::newRow("cifra sobre lo elegido") << "medida"
                                                << "[0,0]" << -1 << int('1') << "1|,0"
                                                << "" << false << false;
        // The comma moves the cursor past the existing comma, selects the decimals so the next
        // digit replaces them, and raises the flag. A point does the same, and on an empty field
        // nothing changes but the flag still rises.
        QTest::newRow("coma") << "medida"
                              << "12|,0" << -1 << int(',') << "12,[0]"
                              << "" << true << false;
        QTest::newRow("punto como coma") << "medida"
                                         << "12|,0" << -1 << int('.') << "12,[0]"
                                         << "" << true << false;
        QTest::newRow("coma sin texto") << "medida"
                                        << "|" << -1 << int(',') << "|"
                                        << "" << true << false;
        QTest::newRow("decimal") << "medida"
                                 << "12,[0]" << -1 << int('5') << "12,5|"
                                 << "" << false << false;
        QTest::newRow("segundo decimal")
            << "medida"
            << "12,5|" << -1 << int('7') << "12,5|" << unDecimal << false << false;
        // After the comma, a digit overwrites the next decimal rather than pushing it along:
        // "0,|50" plus 2 gives "0,2|0".
        QTest::newRow("decimal sobre el siguiente") << "monto"
                                                    << "0,|50" << -1 << int('2') << "0,2|0"
                                                    << "" << false << false;
        QTest::newRow("tercer decimal") << "monto"
                                        << "0,25|" << -1 << int('7') << "0,25|"
                                        << "Este campo admite dos decimales" << false << false;
        QTest::newRow("coma en un entero")
            << "entero"
            << "12|" << -1 << int(',') << "12|"
            << "Este campo admite solo números enteros" << false << false;
        // A point after three digits is accepted but changes nothing, because the program places
        // the thousands points itself. After four digits, or after a zero, the point is refused as
        // a decimal mark.
        QTest::newRow("punto de miles") << "monto"
                                        << "150|,00" << -1 << int('.') << "150|,00"
                                        << "" << false << false;
        QTest::newRow("punto tras cuatro cifras") << "monto"
                                                  << "1.500|,00" << -1 << int('.') << "1.500|,00"
                                                  << "Escriba los decimales con coma; el punto "
                                                     "solo separa los miles"
                                                  << false << false;
        QTest::newRow("punto tras un cero") << "monto"
                                            << "0|,00" << -1 << int('.') << "0|,00"
                                            << "Escriba los decimales con coma; el punto solo "
                                               "separa los miles"
                                            << false << false;
        // These rows carry a grupo of 2 or 3 and are refused with the sentence that three digits
        // follow a thousands point: a point or comma after a short group, or a fourth digit after
        // one.
        QTest::newRow("punto antes de tres cifras")
            << "entero"
            << "15|" << 2 << int('.') << "15|" << miles << false << false;
        QTest::newRow("cuarta cifra tras el punto")
            << "entero"
            << "150.000|" << 3 << int('0') << "150.000|" << miles << false << false;
        QTest::newRow("coma tras un grupo corto")
            << "monto"
            << "1.500|,00" << 2 << int(',') << "1.500|,00" << miles << false << false;
        QTest::newRow("letra") << "medida"
                               << "12|,0" << -1 << int('a') << "12|,0"
                               << "Este campo admite solo cifras" << false << false;
        QTest::newRow("menos") << "entero"
                               << "12|" << -1 << int('-') << "12|"
                               << "Este campo no admite números negativos" << false << false;
        QTest::newRow("más de doce cifras")
            << "entero"
            << "123.456.789.012|" << -1 << int('3') << "123.456.789.012|"
            << "Este campo admite hasta 12 cifras antes de la "
               "coma"
            << false << false;
        // Backspace is left for the field itself: no change, no reason, and the final check
        // confirms the key code is still 8.
        QTest::newRow("retroceso pasa") << "medida"
                                        << "12|,0" << -1 << 8 << "12|,0"
                                        << "" << false << false;
        // Enter is the only row in which TeclaNumero returns true.
        QTest::newRow("Enter") << "entero"
                               << "1|" << -1 << 13 << "1|"
                               << "" << false << true;
    }
    // Builds a Tecleo from the row's grupo, then passes the key, the state, the kind, the Tecleo
    // and the flag by reference, so all of them can be changed by the call.
    void teclaNumero() {
        QFETCH(QString, tipo);
        QFETCH(QString, antes);
        QFETCH(int, grupo);
        QFETCH(int, tecla);
        fields::EstadoCampo e = desdeNotacion(antes);
        fields::Tecleo tecleo{grupo};
        char16_t k = char16_t(tecla);
        bool bandera = false;
        QString motivo;
        // The return value tells whether the focus should move on.
        const bool salto = fields::TeclaNumero(k, e, tipoCampo(tipo), tecleo, bandera, &motivo);
        QTEST(notacion(e), "despues");
        QTEST(motivo, "motivo");
        QTEST(bandera, "entradaDecimal");
        QTEST(salto, "salta");
        // Printable keys are handled here and never reach the field.
        QCOMPARE(int(k), tecla < 32 ? tecla : 0);
    }

    // SaltarConEnter on its own: only Enter (13) returns true. An apostrophe (39) and the letter a
    // (97) do not.
    void filtros_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("salta");
        // Free text shares the list filter: an apostrophe stays an apostrophe.
        QTest::newRow("libre: apóstrofo") << 39 << false;
        QTest::newRow("lista: Enter") << 13 << true;
        QTest::newRow("lista: letra") << 97 << false;
    }
    void filtros() {
        QFETCH(int, tecla);
        QTEST(fields::SaltarConEnter(char16_t(tecla)), "salta");
    }

    // SeleccionarTexto selects all of the text. On an empty field there is nothing to select, so
    // the field stays at the bare cursor.
    void seleccionarTexto() {
        fields::EstadoCampo e = desdeNotacion(QStringLiteral("1.234|,0"));
        fields::SeleccionarTexto(e);
        QCOMPARE(notacion(e), QStringLiteral("[1.234,0]"));
        e = desdeNotacion(QStringLiteral("|"));
        fields::SeleccionarTexto(e);
        QCOMPARE(notacion(e), QStringLiteral("|"));
    }
};

TELPA_PRUEBA(TestComportamientoCampos)
#include "TestComportamientoCampos.moc"
