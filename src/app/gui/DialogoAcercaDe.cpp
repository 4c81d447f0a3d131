/*
 * Builds the about dialog in code: the icon on the left, the database's lines on the right, and
 * one default button below. Every widget and layout is a child of the dialog, so all of it goes
 * when the dialog deletes itself.
 */
#include "app/gui/DialogoAcercaDe.h"

#include "app/AcercaDe.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

void mostrarAcercaDe(QWidget* ventana, const QSqlDatabase& bd) {
    auto* dialogo = new QDialog(ventana);
    dialogo->setObjectName(QStringLiteral("dialogoAcercaDe"));
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowTitle(QStringLiteral("Acerca de TelpaVidu"));

    auto* icono = new QLabel(dialogo);
    icono->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icono->setAlignment(Qt::AlignTop);
    const QStringList lineas = lineasAcercaDe(bd);
    auto* texto = new QLabel(dialogo);
    texto->setObjectName(QStringLiteral("textoAcercaDe"));
    // Plain text, so the lines taken from the database are shown literally and never as markup.
    texto->setTextFormat(Qt::PlainText);
    texto->setText(lineas.join(QLatin1Char('\n')));
    texto->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* fila = new QHBoxLayout;
    fila->addWidget(icono);
    fila->addWidget(texto, 1);

    auto* botones = new QDialogButtonBox(dialogo);
    QPushButton* aceptar =
        botones->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar->setDefault(true);
    QObject::connect(botones, &QDialogButtonBox::accepted, dialogo, &QDialog::accept);

    auto* columna = new QVBoxLayout(dialogo);
    columna->addLayout(fila);
    columna->addWidget(botones);
    // open() is window-modal and returns at once, so the caller continues while the dialog stays
    // up.
    dialogo->open();
}

} // namespace app
