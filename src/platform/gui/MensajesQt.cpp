#include "platform/gui/MensajesQt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

QMessageBox::ButtonRole mostrar(QMessageBox::Icon icono, const QString& titulo,
                                const QString& texto, bool pregunta) {
    QMessageBox caja(icono, titulo.isEmpty() ? kTituloAplicacion : titulo, texto,
                     QMessageBox::NoButton, QApplication::activeWindow());
    if (pregunta) {
        QPushButton* si = caja.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
        caja.addButton(QStringLiteral("No"), QMessageBox::NoRole);
        caja.setDefaultButton(si);
    } else {
        caja.setDefaultButton(caja.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole));
    }
    caja.exec();
    return caja.buttonRole(caja.clickedButton());
}

} // namespace

void MensajesQt::informar(const QString& titulo, const QString& texto) {
    mostrar(QMessageBox::Information, titulo, texto, false);
}

void MensajesQt::error(const QString& titulo, const QString& texto) {
    mostrar(QMessageBox::Critical, titulo, texto, false);
}

bool MensajesQt::preguntar(const QString& titulo, const QString& texto) {
    return mostrar(QMessageBox::NoIcon, titulo, texto, true) == QMessageBox::YesRole;
}

} // namespace platform
