/*
 * Shows the program's messages, questions and prompts as modal Qt dialogs over the active window,
 * with Spanish button labels. The informar, avisar and error methods, along with both questions,
 * go through mostrar. That function normalizes line breaks, falls back to kTituloAplicacion for an
 * empty title and adds the buttons. It then reduces the click to a button role. Free-text input
 * uses its own QInputDialog, and elegir builds its own box so it can map the click back to the
 * caller's index.
 */
#include "platform/gui/MensajesQt.h"

#include <QApplication>
#include <QInputDialog>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace platform {

namespace {

enum class Botones { Aceptar, SiNo, SiNoCancelar };

// Messages break lines with a carriage return, which a Qt label does not show as a break.
QString lineas(QString texto) {
    // "\r\n" is replaced first, so a Windows line end becomes one break, not two.
    return texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

QMessageBox::ButtonRole mostrar(QMessageBox::Icon icono, const QString& titulo,
                                const QString& texto, Botones botones = Botones::Aceptar) {
    QMessageBox caja(icono, titulo.isEmpty() ? kTituloAplicacion : titulo, lineas(texto),
                     QMessageBox::NoButton, QApplication::activeWindow());
    if (botones != Botones::Aceptar) {
        QPushButton* si = caja.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
        caja.addButton(QStringLiteral("No"), QMessageBox::NoRole);
        // Escape and the title bar's close answer "Cancelar".
        if (botones == Botones::SiNoCancelar)
            caja.setEscapeButton(
                caja.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
        // Sí is the default button, so Enter answers yes.
        caja.setDefaultButton(si);
    } else {
        caja.setDefaultButton(caja.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole));
    }
    caja.exec();
    // A box closed with no button clicked counts as a rejection. preguntar then reads it as no,
    // and preguntarOCancelar reads it as Cancelar.
    return caja.clickedButton() ? caja.buttonRole(caja.clickedButton()) : QMessageBox::RejectRole;
}

} // namespace

void MensajesQt::informar(const QString& titulo, const QString& texto) {
    mostrar(QMessageBox::Information, titulo, texto);
}

void MensajesQt::avisar(const QString& titulo, const QString& texto) {
    mostrar(QMessageBox::NoIcon, titulo, texto);
}

void MensajesQt::error(const QString& titulo, const QString& texto) {
    mostrar(QMessageBox::Critical, titulo, texto);
}

bool MensajesQt::preguntar(const QString& titulo, const QString& texto) {
    // Any answer other than Sí, a close included, is false.
    return mostrar(QMessageBox::NoIcon, titulo, texto, Botones::SiNo) == QMessageBox::YesRole;
}

Mensajes::Respuesta MensajesQt::preguntarOCancelar(const QString& titulo, const QString& texto) {
    switch (mostrar(QMessageBox::NoIcon, titulo, texto, Botones::SiNoCancelar)) {
    case QMessageBox::YesRole:
        return Respuesta::Si;
    case QMessageBox::NoRole:
        return Respuesta::No;
    default:
        // Cancelar, Escape, the close button and a box closed with no click all end here.
        return Respuesta::Cancelar;
    }
}

std::optional<QString> MensajesQt::pedirTexto(const QString& titulo, const QString& texto,
                                              const QString& inicial) {
    QInputDialog dialogo(QApplication::activeWindow());
    dialogo.setWindowTitle(titulo.isEmpty() ? kTituloAplicacion : titulo);
    QString lineas = texto;
    dialogo.setLabelText(lineas.replace(u'\r', u'\n'));
    dialogo.setTextValue(inicial);
    dialogo.setOkButtonText(QStringLiteral("Aceptar"));
    dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
    // Wide enough for a resolution's whole name.
    dialogo.resize(520, dialogo.sizeHint().height());
    // A cancelled dialog gives no value, which is distinct from an accepted empty text.
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogo.textValue();
}

int MensajesQt::elegir(const QString& titulo, const QString& texto, const QStringList& botones) {
    QMessageBox caja(QMessageBox::NoIcon, titulo.isEmpty() ? kTituloAplicacion : titulo,
                     lineas(texto), QMessageBox::NoButton, QApplication::activeWindow());
    QList<QAbstractButton*> creados;
    for (const QString& b : botones)
        // Action roles keep the buttons in the order given, whatever the desktop's convention.
        creados << caja.addButton(b, QMessageBox::ActionRole);
    // An empty button list still gets one Aceptar button, so the answer is then always 0.
    if (creados.isEmpty())
        creados << caja.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    caja.setDefaultButton(qobject_cast<QPushButton*>(creados.first()));
    // Escape presses the last button given.
    caja.setEscapeButton(creados.last());
    caja.exec();
    // indexOf gives -1 when no button was clicked, and max turns that into 0. For example, with
    // buttons {"A","B","C"}, Escape returns 2.
    return std::max(0, int(creados.indexOf(caja.clickedButton())));
}

} // namespace platform
