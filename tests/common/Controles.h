#pragma once

#include <QWidget>

// A control of a window, by object name; a missing one ends the test program.
template <typename T> T* control(const QWidget* ventana, const char* nombre) {
    T* c = ventana->findChild<T*>(QLatin1String(nombre));
    if (!c)
        qFatal("falta %s", nombre);
    return c;
}
