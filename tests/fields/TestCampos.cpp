#include "RegistroPruebas.h"

#include "NotacionCampo.h"
#include "fields/gui/Campos.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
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

// A small window: two decimal fields, an integer field, a free-text field, a list and a button.
struct Ventana {
    QWidget w;
    QLineEdit* dec1 = new QLineEdit(&w);
    QLineEdit* dec2 = new QLineEdit(&w);
    QLineEdit* ent = new QLineEdit(&w);
    QLineEdit* libre = new QLineEdit(&w);
    QComboBox* lista = new QComboBox(&w);
    QPushButton* boton = new QPushButton(QStringLiteral("Botón"), &w);
    fields::Campos* campos = new fields::Campos(&w);

    Ventana() {
        auto* columna = new QVBoxLayout(&w);
        for (QWidget* c : {static_cast<QWidget*>(dec1), static_cast<QWidget*>(dec2),
                           static_cast<QWidget*>(ent), static_cast<QWidget*>(libre),
                           static_cast<QWidget*>(lista), static_cast<QWidget*>(boton)})
            columna->addWidget(c);
        lista->addItems({QStringLiteral("A"), QStringLiteral("B")});
        campos->decimal(dec1);
        campos->decimal(dec2);
        campos->entero(ent);
        campos->textoLibre(libre);
        campos->saltarConEnter(lista);
    }
    bool mostrar() {
        w.show();
        return QTest::qWaitForWindowActive(&w);
    }
    // Enters a field as Tab would: its text is selected.
    void entrar(QWidget* campo) {
        boton->setFocus(Qt::OtherFocusReason);
        campo->setFocus(Qt::TabFocusReason);
    }
    void clic(QWidget* destino) {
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
        QCOMPARE(v.dec1->text(), QStringLiteral("0,0"));
        QCOMPARE(v.ent->text(), QStringLiteral("0"));
        QVERIFY(v.dec1->alignment() & Qt::AlignRight);
        QVERIFY(v.ent->alignment() & Qt::AlignRight);
        QVERIFY(v.libre->text().isEmpty());
    }

    // Typed into a field just entered (whole text selected).
    void tecleo_data() {
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("dos cifras") << true << "12"
                                    << "12|,0";
        QTest::newRow("punto de miles") << true << "1234"
                                        << "1.234|,0";
        QTest::newRow("coma") << true << "12,"
                              << "12,[0]";
        QTest::newRow("decimal") << true << "12,5"
                                 << "12,[5]";
        QTest::newRow("un solo decimal") << true << "12,57"
                                         << "12,[7]";
        QTest::newRow("punto como coma") << true << "12.5"
                                         << "12,[5]";
        QTest::newRow("signos ignorados") << true << "a -x+1"
                                          << "1|,0";
        QTest::newRow("borrar todo") << true << "\b"
                                     << "0|,0";
        QTest::newRow("borrar decimal") << true << "12,5\b"
                                        << "12[,]";
        QTest::newRow("cifra sobre la coma") << true << "12,5\b3"
                                             << "123,[0]";
        QTest::newRow("entero agrupado") << false << "1234"
                                         << "1.234|";
        QTest::newRow("entero sin coma ni letras") << false << "1,2.a3"
                                                   << "123|";
        QTest::newRow("entero borrado") << false << "\b"
                                        << "0|";
    }
    void tecleo() {
        QFETCH(bool, decimal);
        QFETCH(QString, teclas);
        QFETCH(QString, esperado);
        Ventana v;
        QVERIFY(v.mostrar());
        QLineEdit* campo = decimal ? v.dec1 : v.ent;
        v.entrar(campo);
        QCOMPARE(notacion(campo), decimal ? QStringLiteral("[0,0]") : QStringLiteral("[0]"));
        teclear(teclas);
        QCOMPARE(notacion(campo), esperado);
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
        v.boton->setFocus(Qt::OtherFocusReason);
        v.clic(campo);
        QCOMPARE(QApplication::focusWidget(), campo);
        QCOMPARE(notacion(campo), seleccionado);
        v.clic(campo);
        QVERIFY(!campo->hasSelectedText());
        v.boton->setFocus(Qt::OtherFocusReason);
        v.clic(campo);
        teclear(QStringLiteral("12"));
        QCOMPARE(notacion(campo), esperado);
    }

    void salirBorraLaEntradaDecimal() {
        Ventana v;
        QVERIFY(v.mostrar());
        v.entrar(v.dec1);
        teclear(QStringLiteral("12,"));
        QVERIFY(v.campos->entradaDecimal());
        QTest::keyClick(v.dec1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), v.dec2);
        QVERIFY(!v.campos->entradaDecimal());
        QTest::keyClick(v.dec2, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(notacion(v.dec1), QStringLiteral("[12,0]"));
        teclear(QStringLiteral("3"));
        QCOMPARE(notacion(v.dec1), QStringLiteral("3|,0"));
    }

    void pegar_data() {
        QTest::addColumn<QString>("pegado");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("letras") << "abc"
                                << "0|,0";
        QTest::newRow("dos decimales") << "2,75"
                                       << "2,[8]";
        QTest::newRow("negativo") << "-5"
                                  << "0|,0";
    }
    void pegar() {
        QFETCH(QString, pegado);
        QFETCH(QString, esperado);
        Ventana v;
        QVERIFY(v.mostrar());
        v.entrar(v.dec1);
        QApplication::clipboard()->setText(pegado);
        QTest::keyClick(v.dec1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(notacion(v.dec1), esperado);
    }

    void enterComoTab_data() {
        QTest::addColumn<int>("desde");
        QTest::newRow("decimal") << 0;
        QTest::newRow("entero") << 2;
        QTest::newRow("texto libre") << 3;
        QTest::newRow("lista") << 4;
    }
    void enterComoTab() {
        QFETCH(int, desde);
        Ventana v;
        QVERIFY(v.mostrar());
        const QList<QWidget*> orden{v.dec1, v.dec2, v.ent, v.libre, v.lista, v.boton};
        v.entrar(orden[desde]);
        QTest::keyClick(orden[desde], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), orden[desde + 1]);
    }

    void textoLibre() {
        Ventana v;
        QVERIFY(v.mostrar());
        v.entrar(v.libre);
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
        v.campos->alIntentarSalir(v.dec1, [&] {
            ++comprobaciones;
            return permitir;
        });
        v.campos->alSalir(v.dec1, [&] {
            QVERIFY(!v.campos->entradaDecimal());
            ++salidas;
        });
        QVERIFY(v.mostrar());
        v.entrar(v.dec1);
        teclear(QStringLiteral("7,"));
        salidas = 0;

        QTest::keyClick(v.dec1, Qt::Key_Tab);
        QTest::keyClick(v.dec1, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(v.dec1, Qt::Key_Return);
        v.clic(v.dec2);
        v.clic(v.boton);
        QCOMPARE(comprobaciones, 5);
        QCOMPARE(QApplication::focusWidget(), v.dec1);
        QCOMPARE(salidas, 0);
        QVERIFY(v.campos->entradaDecimal());
        QCOMPARE(notacion(v.dec1), QStringLiteral("7,[0]"));

        // A click that moves no focus (on the field itself) asks nothing.
        v.clic(v.dec1);
        QCOMPARE(comprobaciones, 5);

        permitir = true;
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
        v.campos->alIntentarSalir(v.dec1, [&] {
            // What a message box does to the field while it is up.
            QFocusEvent fuera(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(v.dec1, &fuera);
            return true;
        });
        QVERIFY(v.mostrar());
        v.entrar(v.dec1);
        v.clic(v.boton);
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
