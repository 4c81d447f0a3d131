#pragma once

#include <QString>

namespace platform {

// Help pages and finished workbooks are handed to the desktop.
class Escritorio {
public:
    virtual ~Escritorio() = default;
    virtual void mostrarAyuda() = 0;
    // Opens a file in the application the desktop associates with it; false when none could.
    virtual bool abrirArchivo(const QString& ruta) = 0;
};

} // namespace platform
