/*
 * Tests the typing, clicking, pasting and leaving behaviour that fields::Campos gives to line
 * edits and a combo box in a shown window. Ventana builds the window and registers each widget
 * with Campos as a one-decimal, whole-number, two-decimal, free-text or Enter-to-next field;
 * teclear sends keys one at a time to whatever holds the focus. Expected texts use the notation of
 * pruebas::notacion, where | marks the caret and brackets hold the selection, as the entry checks
 * show. The tests cover formatting while typing, the warning line read through aviso, leave checks
 * and leave handlers, and text set by the program.
 */
#include "RegistroPruebas.h"

#include "NotacionCampo.h"
#include "fields/gui/Campos.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using pruebas::notacion;

namespace {

// Types into whatever has the focus: "\b" is Backspace, "\r" Enter, "\t" Tab.
void teclear(const QString& teclas) {
    for (const QChar c : teclas) {
        // Focus is looked up for each key, so a Tab or Enter in the string sends the remaining
        // keys to the widget that takes the focus next.
        QWidget* w = QApplication::focusWidget();
        QVERIFY(w);
        if (c == QLatin1Char('\b'))
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == QLatin1Char('\r'))
            QTest::keyClick(w, Qt::Key_Return);
        else if (c == QLatin1Char('\t'))
            QTest::keyClick(w, Qt::Key_Tab);
        else
            QTest::keyClick(w, c.toLatin1());
    }
}

// A small window: two decimal fields, an integer field, an amount field, a free-text field, a
// list and a button.
struct Ventana {
    // Children are created in declaration order, which is also the default tab order the Enter and
    // Tab tests walk: dec1, dec2, ent, mon, libre, lista, boton.
    QWidget w;
    QLineEdit* dec1 = new QLineEdit(&w);
    QLineEdit* dec2 = new QLineEdit(&w);
    QLineEdit* ent = new QLineEdit(&w);
    QLineEdit* mon = new QLineEdit(&w);
    QLineEdit* libre = new QLineEdit(&w);
    QComboBox* lista = new QComboBox(&w);
    QPushButton* boton = new QPushButton(QStringLiteral("Botón"), &w);
    // Fields registered with this object in the constructor are formatted and watched by it; the
    // tests read its aviso and entradaDecimal.
    fields::Campos* campos = new fields::Campos(&w);

    Ventana() {
        auto* columna = new QVBoxLayout(&w);
        for (QWidget* c :
             {static_cast<QWidget*>(dec1), static_cast<QWidget*>(dec2), static_cast<QWidget*>(ent),
              static_cast<QWidget*>(mon), static_cast<QWidget*>(libre),
              static_cast<QWidget*>(lista), static_cast<QWidget*>(boton)})
            columna->addWidget(c);
        lista->addItems({QStringLiteral("A"), QStringLiteral("B")});
        // Decimal fields start at 0,0, entero at 0 and monto at 0,00, as the inicio test shows.
        campos->decimal(dec1);
        campos->decimal(dec2);
        campos->entero(ent);
        campos->monto(mon);
        campos->textoLibre(libre);
        // Only the Enter-to-next handling is added to the list; Enter there must move the focus on
        // to the button.
        campos->saltarConEnter(lista);
    }
    bool mostrar() {
        w.show();
        // Keys and clicks need an active window; every test that types or clicks checks this
        // first.
        return QTest::qWaitForWindowActive(&w);
    }
    // Enters a field as Tab would: its text is selected.
    void entrar(QWidget* campo) {
        // The button takes the focus first so that focusing the field is a real focus change; a
        // field that already had the focus would get no focus-in and keep its caret.
        boton->setFocus(Qt::OtherFocusReason);
        campo->setFocus(Qt::TabFocusReason);
    }
    void clic(QWidget* destino) {
        // The click goes to the window handle at the target's centre mapped into window
        // coordinates, so it passes through the window as a real click would, where Campos can
        // hold it back.
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                          destino->mapTo(&w, destino->rect().center()));
    }
};

} // namespace

class TestCampos : public QObject {
    Q_OBJECT

private slots:
    void inicio() {
        Ventana v;
        // Fields show a zero in their own format before any focus or typing; the free-text field
        // stays empty.
        QCOMPARE(v.dec1->text(), QStringLiteral("0,0"));
        QCOMPARE(v.ent->text(), QStringLiteral("0"));
        QCOMPARE(v.mon->text(), QStringLiteral("0,00"));
        QVERIFY(v.dec1->alignment() & Qt::AlignRight);
        QVERIFY(v.ent->alignment() & Qt::AlignRight);
        QVERIFY(v.libre->text().isEmpty());
    }

    // Typed into a field just entered (whole text selected), per kind of field: the text with
    // its caret, the value read from it and the line shown under the field. A key the field
    // refuses changes nothing and says why.
    void tecleo_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("aviso");
        const QString unDecimal = QStringLiteral("Este campo admite un decimal");
        const QString dosDecimales = QStringLiteral("Este campo admite dos decimales");
        const QString miles = QStringLiteral("Tras el punto de miles van tres cifras");
        const QString conComa =
            QStringLiteral("Escriba los decimales con coma; el punto solo separa los miles");
        // One decimal (lengths and widths); the point key writes the comma.
        QTest::newRow("un decimal: dos cifras") << "medida"
                                                << "12"
                                                << "12|,0" << 12.0 << "";
        QTest::newRow("un decimal: cuarta cifra agrupa") << "medida"
                                                         << "1234"
                                                         << "1.234|,0" << 1234.0 << "";
        // After the comma the decimal digit is selected, so the next digit replaces the 0.
        QTest::newRow("un decimal: coma") << "medida"
                                          << "12,"
                                          << "12,[0]" << 12.0 << "";
        QTest::newRow("un decimal: decimal") << "medida"
                                             << "12,5"
                                             << "12,5|" << 12.5 << "";
        QTest::newRow("un decimal: segundo decimal rechazado") << "medida"
                                                               << "3,25"
                                                               << "3,2|" << 3.2 << unDecimal;
        // The point writes the comma, 7 fills the one decimal and the 5 is refused: 310,7.
        QTest::newRow("un decimal: punto como coma") << "medida"
                                                     << "310.75"
                                                     << "310,7|" << 310.7 << unDecimal;
        QTest::newRow("un decimal: signos rechazados")
            << "medida"
            << "1a"
            << "1|,0" << 1.0 << "Este campo admite solo cifras";
        QTest::newRow("un decimal: borrar todo") << "medida"
                                                 << "\b"
                                                 << "0|,0" << 0.0 << "";
        QTest::newRow("un decimal: borrar el decimal") << "medida"
                                                       << "12,5\b"
                                                       << "12,|0" << 12.0 << "";
        QTest::newRow("un decimal: otro decimal tras borrar") << "medida"
                                                              << "12,5\b3"
                                                              << "12,3|" << 12.3 << "";
        QTest::newRow("un decimal: retroceso sobre la coma") << "medida"
                                                             << "12,\b\b"
                                                             << "12|,0" << 12.0 << "";
        // Two decimals (unit costs and budgets in UF); the point separates thousands.
        QTest::newRow("dos decimales: 0,25") << "monto"
                                             << "0,25"
                                             << "0,25|" << 0.25 << "";
        QTest::newRow("dos decimales: tercer decimal rechazado") << "monto"
                                                                 << "0,257"
                                                                 << "0,25|" << 0.25 << dosDecimales;
        QTest::newRow("dos decimales: un decimal") << "monto"
                                                   << "2,5"
                                                   << "2,5|0" << 2.5 << "";
        QTest::newRow("dos decimales: 150.000") << "monto"
                                                << "150.000"
                                                << "150.000|,00" << 150000.0 << "";
        QTest::newRow("dos decimales: millones con decimales")
            << "monto"
            << "1.500.000,75"
            << "1.500.000,75|" << 1500000.75 << "";
        // A point after 0 opens no thousands group and is refused with the hint to use the comma;
        // after 1500 the digits are grouped as 1.500 but the point is still refused.
        QTest::newRow("dos decimales: punto tras un cero") << "monto"
                                                           << "0."
                                                           << "0|,00" << 0.0 << conComa;
        QTest::newRow("dos decimales: punto tras cuatro cifras")
            << "monto"
            << "1500."
            << "1.500|,00" << 1500.0 << conComa;
        // The comma arrives with one digit after the thousands point: the group is dropped, 1.5 is
        // read as 15 and the warning names the short group.
        QTest::newRow("dos decimales: coma antes de completar los miles")
            << "monto"
            << "1.5,"
            << "15|,00" << 15.0 << miles;
        // Whole numbers (counts); the point separates thousands.
        QTest::newRow("entero: agrupado") << "entero"
                                          << "1234"
                                          << "1.234|" << 1234.0 << "";
        QTest::newRow("entero: punto de miles") << "entero"
                                                << "150.000"
                                                << "150.000|" << 150000.0 << "";
        // The comma is refused and the 5 still goes in: 125.
        QTest::newRow("entero: coma rechazada")
            << "entero"
            << "12,5"
            << "125|" << 125.0 << "Este campo admite solo números enteros";
        // Only three digits may follow a thousands point; the fourth 0 is refused.
        QTest::newRow("entero: cuarta cifra tras el punto") << "entero"
                                                            << "1.0000"
                                                            << "1.000|" << 1000.0 << miles;
        QTest::newRow("entero: borrado") << "entero"
                                         << "\b"
                                         << "0|" << 0.0 << "";
    }
    void tecleo() {
        QFETCH(QString, tipo);
        QFETCH(QString, teclas);
        QFETCH(QString, esperado);
        QFETCH(double, valor);
        Ventana v;
        QVERIFY(v.mostrar());
        // Rows name medida, monto or entero; anything else falls to the integer field.
        QLineEdit* campo = tipo == QLatin1String("medida")  ? v.dec1
                           : tipo == QLatin1String("monto") ? v.mon
                                                            : v.ent;
        const QString inicio = campo->text();
        v.entrar(campo);
        // Entered as by Tab, the whole starting text is selected.
        QCOMPARE(notacion(campo), QLatin1Char('[') + inicio + QLatin1Char(']'));
        teclear(teclas);
        QCOMPARE(notacion(campo), esperado);
        // leerCampo reads comma decimals and point thousands, so 1.500.000,75 gives 1500000.75.
        QCOMPARE(fields::leerCampo(campo->text()), valor);
        QFETCH(QString, aviso);
        QCOMPARE(v.campos->aviso(), aviso);
        if (!aviso.isEmpty()) {
            // The line stands under the field while the field has the focus, and goes with it.
            auto* linea = v.w.findChild<QLabel*>(QStringLiteral("lblAvisoCampo"));
            QVERIFY(linea && linea->isVisible());
            QVERIFY(linea->geometry().top() >= campo->geometry().bottom());
            // Tab moves the focus away, and the warning must change with it.
            QTest::keyClick(campo, Qt::Key_Tab);
            QVERIFY(v.campos->aviso() != aviso);
        }
    }

    // A thousands group left short is not refused (the field shows what it read) but told.
    void grupoCortoAlSalir() {
        Ventana v;
        QVERIFY(v.mostrar());
        v.entrar(v.mon);
        teclear(QStringLiteral("1.5"));
        // The short group is read as 15 with no warning yet; the warning comes on leaving and
        // quotes what was read.
        QCOMPARE(v.mon->text(), QStringLiteral("15,00"));
        QVERIFY(v.campos->aviso().isEmpty());
        QTest::keyClick(v.mon, Qt::Key_Tab);
        QCOMPARE(v.campos->aviso(),
                 QStringLiteral("Tras el punto de miles van tres cifras: se leyó 15,00"));
    }

    // Entered with a click, the field is selected as with Tab once the click is over; a click
    // in a field that already has the focus only places the caret.
    void entrarConClic_data() {
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("seleccionado");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("decimal") << true << "[0,0]"
                                 << "12|,0";
        QTest::newRow("entero") << false << "[0]"
                                << "12|";
    }
    void entrarConClic() {
        QFETCH(bool, decimal);
        QFETCH(QString, seleccionado);
        QFETCH(QString, esperado);
        Ventana v;
        QVERIFY(v.mostrar());
        QLineEdit* campo = decimal ? v.dec1 : v.ent;
        // The field starts without the focus so that the first click enters it.
        v.boton->setFocus(Qt::OtherFocusReason);
        v.clic(campo);
        QCOMPARE(QApplication::focusWidget(), campo);
        // Whole text selected once the click is over, as with Tab.
        QCOMPARE(notacion(campo), seleccionado);
        v.clic(campo);
        // Second click in the focused field: only the caret moves.
        QVERIFY(!campo->hasSelectedText());
        v.boton->setFocus(Qt::OtherFocusReason);
        // Entered again by a click, the typed digits replace the selection.
        v.clic(campo);
        teclear(QStringLiteral("12"));
        QCOMPARE(notacion(campo), esperado);
    }

    void salirBorraLaEntradaDecimal() {
        Ventana v;
        QVERIFY(v.mostrar());
        v.entrar(v.dec1);
        teclear(QStringLiteral("12,"));
        // The comma sets decimal entry; leaving clears it, so on return the whole text is selected
        // and a digit starts the whole part again: 3 gives 3|,0, not 12,3.
        QVERIFY(v.campos->entradaDecimal());
        QTest::keyClick(v.dec1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), v.dec2);
        QVERIFY(!v.campos->entradaDecimal());
        QTest::keyClick(v.dec2, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(notacion(v.dec1), QStringLiteral("[12,0]"));
        teclear(QStringLiteral("3"));
        QCOMPARE(notacion(v.dec1), QStringLiteral("3|,0"));
    }

    // A paste is read as a file cell is; what the field's rule refuses leaves the text as it
    // was, and says why.
    void pegar_data() {
        QTest::addColumn<bool>("monto");
        QTest::addColumn<QString>("pegado");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("letras") << false << "abc"
                                << "[7,0]"
                                << "Este campo admite solo cifras";
        QTest::newRow("dos decimales") << false << "2,75"
                                       << "[7,0]"
                                       << "Este campo admite un decimal";
        QTest::newRow("negativo") << false << "-5"
                                  << "[7,0]"
                                  << "Este campo no admite números negativos";
        QTest::newRow("agrupado") << true << "1.250,5"
                                  << "1.250,5|0"
                                  << "";
        QTest::newRow("punto decimal")
            << true << "0.25"
            << "[7,00]"
            << "Escriba los decimales con coma; el punto solo separa los miles";
    }
    void pegar() {
        QFETCH(bool, monto);
        QFETCH(QString, pegado);
        QFETCH(QString, esperado);
        Ventana v;
        QVERIFY(v.mostrar());
        QLineEdit* campo = monto ? v.mon : v.dec1;
        v.entrar(campo);
        // Typing 7 gives the field a known text (7,0 or 7,00) before it is selected and pasted
        // over.
        teclear(QStringLiteral("7"));
        campo->selectAll();
        QApplication::clipboard()->setText(pegado);
        // Ctrl+V over the whole text; a refused paste keeps both the text and its selection.
        QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(notacion(campo), esperado);
        // Compared with the aviso column of the current data row.
        QTEST(v.campos->aviso(), "aviso");
    }

    void enterComoTab_data() {
        QTest::addColumn<int>("desde");
        QTest::newRow("decimal") << 0;
        QTest::newRow("entero") << 2;
        QTest::newRow("monto") << 3;
        QTest::newRow("texto libre") << 4;
        QTest::newRow("lista") << 5;
    }
    void enterComoTab() {
        QFETCH(int, desde);
        Ventana v;
        QVERIFY(v.mostrar());
        // Same order as the widgets were created; desde + 1 is the widget Enter must move to, the
        // button when starting from the list.
        const QList<QWidget*> orden{v.dec1, v.dec2, v.ent, v.mon, v.libre, v.lista, v.boton};
        v.entrar(orden[desde]);
        QTest::keyClick(orden[desde], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), orden[desde + 1]);
    }

    void textoLibre() {
        Ventana v;
        QVERIFY(v.mostrar());
        v.entrar(v.libre);
        // keyClicks types straight into the field; while it has the focus the text stays as typed,
        // lower case and blanks included.
        QTest::keyClicks(v.libre, QStringLiteral(" av. o'higgins "));
        QCOMPARE(v.libre->text(), QStringLiteral(" av. o'higgins "));
        QTest::keyClick(v.libre, Qt::Key_Tab);
        // Upper case on leaving; the blanks stay.
        QCOMPARE(v.libre->text(), QStringLiteral(" AV. O'HIGGINS "));
    }

    // A refused leave keeps the focus whatever tries to move it, runs no leave handling and
    // leaves the decimal-entry flag alone; an accepted one moves on and then runs it.
    void salidaRechazada() {
        Ventana v;
        bool permitir = false;
        int comprobaciones = 0;
        int salidas = 0;
        // The check counts every attempt to leave dec1 and answers with permitir.
        v.campos->alIntentarSalir(v.dec1, [&] {
            ++comprobaciones;
            return permitir;
        });
        v.campos->alSalir(v.dec1, [&] {
            // Runs inside the leave handler, so the decimal-entry flag must already be cleared
            // when it runs.
            QVERIFY(!v.campos->entradaDecimal());
            ++salidas;
        });
        QVERIFY(v.mostrar());
        v.entrar(v.dec1);
        teclear(QStringLiteral("7,"));
        // Only leaves from this point on are counted.
        salidas = 0;

        // Tab, Backtab, Enter and clicks on dec2 and the button: five attempts, each asked once
        // and each refused.
        QTest::keyClick(v.dec1, Qt::Key_Tab);
        QTest::keyClick(v.dec1, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(v.dec1, Qt::Key_Return);
        v.clic(v.dec2);
        v.clic(v.boton);
        QCOMPARE(comprobaciones, 5);
        QCOMPARE(QApplication::focusWidget(), v.dec1);
        QCOMPARE(salidas, 0);
        QVERIFY(v.campos->entradaDecimal());
        // Caret and selection stay as they were after typing 7, with the decimal digit still
        // selected.
        QCOMPARE(notacion(v.dec1), QStringLiteral("7,[0]"));

        // A click that moves no focus (on the field itself) asks nothing.
        v.clic(v.dec1);
        QCOMPARE(comprobaciones, 5);

        permitir = true;
        // With permitir true the same click moves the focus, runs the leave handler once and
        // clears the flag.
        v.clic(v.dec2);
        QCOMPARE(QApplication::focusWidget(), v.dec2);
        QCOMPARE(salidas, 1);
        QVERIFY(!v.campos->entradaDecimal());
    }

    // A message shown by an accepted check takes the rest of the click: the focus still moves,
    // but the button under the mouse is not pressed.
    void clicTrasMensaje() {
        Ventana v;
        int pulsado = 0;
        QObject::connect(v.boton, &QPushButton::clicked, [&] { ++pulsado; });
        // The check sends dec1 a FocusOut, as a message box would, and then accepts the leave.
        v.campos->alIntentarSalir(v.dec1, [&] {
            // What a message box does to the field while it is up.
            QFocusEvent fuera(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(v.dec1, &fuera);
            return true;
        });
        QVERIFY(v.mostrar());
        v.entrar(v.dec1);
        v.clic(v.boton);
        // The focus reaches the button but its clicked signal never fires.
        QCOMPARE(QApplication::focusWidget(), v.boton);
        QCOMPARE(pulsado, 0);
    }

    void textoEscritoSinFoco() {
        Ventana v;
        QVERIFY(v.mostrar());
        v.entrar(v.dec1);
        // Written by the program while another field has the focus: stays as written.
        v.dec2->setText(QStringLiteral("0,0"));
        v.ent->setText(QStringLiteral("5"));
        QCOMPARE(v.ent->text(), QStringLiteral("5"));
        // In the focused field it is formatted like typing.
        v.dec1->setText(QStringLiteral("5"));
        QCOMPARE(notacion(v.dec1), QStringLiteral("5|,0"));
    }
};

TELPA_PRUEBA(TestCampos)
#include "TestCampos.moc"
