#pragma once

#include "platform/Salidas.h"

#include <QtGlobal>

namespace pruebas {

// The guard's permission for a path a test chose to be writable; a refusal is a fault of the
// test itself.
inline platform::SalidaPermitida salida(const QString& ruta) {
    QString rechazo;
    std::optional<platform::SalidaPermitida> s = platform::permitirSalida(ruta, {}, &rechazo);
    if (!s)
        qFatal("salida rechazada: %s", qPrintable(rechazo));
    return *s;
}

} // namespace pruebas
