/*
 * Window helpers for the graphical build: centring a window on the usable area of its screen, and
 * building the application icon from the PNG images in the resource tree.
 */
#include "platform/gui/Pantalla.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>

namespace platform {

void centrar(QWidget* ventana) {
    const QScreen* pantalla = ventana->screen();
    // A window not yet shown may have no screen, so the primary one stands in; with no screen at
    // all the window stays where it is.
    if (!pantalla)
        pantalla = QGuiApplication::primaryScreen();
    if (pantalla)
        ventana->move(pantalla->availableGeometry().center() - ventana->rect().center());
}

QIcon iconoAplicacion() {
    QIcon icono;
    // Every PNG under :/iconos, subfolders included, becomes one size of the icon; with none found
    // the icon is null.
    QDirIterator archivos(QStringLiteral(":/iconos"), {QStringLiteral("*.png")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (archivos.hasNext())
        icono.addFile(archivos.next());
    return icono;
}

} // namespace platform
