#include "platform/gui/Pantalla.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

void centrar(QWidget* ventana) {
    const QScreen* pantalla = ventana->screen();
    if (!pantalla)
        pantalla = QGuiApplication::primaryScreen();
    if (pantalla)
        ventana->move(pantalla->availableGeometry().center() - ventana->rect().center());
}

} // namespace platform
