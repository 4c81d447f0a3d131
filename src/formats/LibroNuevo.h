#pragma once

#include "formats/Libro.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace formatos {

// A workbook the program designs itself, written from nothing (Libro fills a template). The
// bytes depend only on what was put in, so a shipped copy can be compared with the program's.
class LibroNuevo {
public:
    enum class Estilo { Normal, Encabezado, Texto, Entero, Decimal, Titulo, Parrafo };

    struct Validacion {
        enum class Tipo { Lista, Decimal, Entero, LargoTexto } tipo = Tipo::Lista;
        QString lista;     // Lista: a defined name or a range such as Listas!$A$1:$A$5
        double minimo = 0; // Decimal, Entero: the smallest value allowed
        bool minimoIncluido = true;
        int largoMaximo = 0; // LargoTexto
        QString titulo;      // shown while the cell is chosen and when a value is refused
        QString mensaje;
    };

    LibroNuevo();
    ~LibroNuevo();
    LibroNuevo(const LibroNuevo&) = delete;
    LibroNuevo& operator=(const LibroNuevo&) = delete;
    LibroNuevo(LibroNuevo&&) noexcept;
    LibroNuevo& operator=(LibroNuevo&&) noexcept;

    // Sheets in the order added; the first one opens. Returns the sheet's index.
    int agregarHoja(const QString& nombre, bool oculta = false);
    // Width in characters; new cells typed in the column take `estilo`.
    void columna(int hoja, int columna, double ancho, Estilo estilo = Estilo::Normal);
    void texto(int hoja, Celda c, const QString& valor, Estilo estilo = Estilo::Normal);
    void numero(int hoja, Celda c, double valor, Estilo estilo = Estilo::Normal);
    // The rows above `fila` stay in view while scrolling.
    void inmovilizarHasta(int hoja, int fila);
    void nombrarRango(const QString& nombre, int hoja, Celda desde, Celda hasta);
    // Applies to rows desde..hasta of one column.
    void validar(int hoja, int columna, int desde, int hasta, const Validacion& v);

    QByteArray contenido() const;
    // Written aside and renamed when complete; false + `error` (Spanish) on failure.
    bool guardarComo(const platform::SalidaPermitida& salida, QString* error) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace formatos
