#pragma once

#include <QString>

namespace platform {

// Help pages and finished workbooks are handed to the desktop; files are chosen in its dialogs.
class Escritorio {
public:
    virtual ~Escritorio() = default;
    virtual void mostrarAyuda() = 0;
    // Opens a file (or a folder) in the application the desktop associates with it; false when
    // none could.
    virtual bool abrirArchivo(const QString& ruta) = 0;
    // The file the user picks to read, or to write (`nombre` proposed); empty when cancelled.
    // `filtro` as "Campañas (*.xlsx *.csv);;Todos los archivos (*)". The save dialog does not
    // ask about replacing a file: platform::elegirSalida does, after the output guard.
    virtual QString elegirParaAbrir(const QString& titulo, const QString& filtro) = 0;
    virtual QString elegirParaGuardar(const QString& titulo, const QString& nombre,
                                      const QString& filtro) = 0;
};

} // namespace platform
