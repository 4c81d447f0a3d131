#include "platform/gui/MensajesQt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

QMessageBox::ButtonRole mostrar(QMessageBox::Icon icono, const QString& titulo,
                                const QString& texto, bool pregunta) {
    // Messages break lines with a carriage return, which a Qt label does not show as a break.
    QString lineas = texto;
    lineas.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QMessageBox caja(icono, titulo.isEmpty() ? kTituloAplicacion : titulo, lineas,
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

void MensajesQt::avisar(const QString& titulo, const QString& texto) {
    mostrar(QMessageBox::NoIcon, titulo, texto, false);
}

void MensajesQt::error(const QString& titulo, const QString& texto) {
    mostrar(QMessageBox::Critical, titulo, texto, false);
}

bool MensajesQt::preguntar(const QString& titulo, const QString& texto) {
    return mostrar(QMessageBox::NoIcon, titulo, texto, true) == QMessageBox::YesRole;
}

} // namespace platform
