#pragma once

#include "formats/Libro.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace formatos {

// A workbook the program designs itself, written from nothing by libxlsxwriter (Libro fills a
// template). What is put in is kept until it is written, so the same workbook can be written
// more than once; the creation time is fixed, so the bytes depend only on what was put in and
// a shipped copy can be compared with the program's.
class LibroXlsx {
public:
    // Miles: a whole number with the thousands separator of the reader's Excel (1.770).
    enum class Estilo { Normal, Encabezado, Texto, Entero, Decimal, Titulo, Parrafo, Miles };

    struct Validacion {
        enum class Tipo { Lista, Decimal, Entero, LargoTexto } tipo = Tipo::Lista;
        QString lista;     // Lista: a defined name or a range such as Listas!$A$1:$A$5
        double minimo = 0; // Decimal, Entero: the smallest value allowed
        bool minimoIncluido = true;
        int largoMaximo = 0; // LargoTexto
        QString titulo;      // shown while the cell is chosen and when a value is refused
        QString mensaje;
    };

    LibroXlsx();
    ~LibroXlsx();
    LibroXlsx(const LibroXlsx&) = delete;
    LibroXlsx& operator=(const LibroXlsx&) = delete;
    LibroXlsx(LibroXlsx&&) noexcept;
    LibroXlsx& operator=(LibroXlsx&&) noexcept;

    // Sheets in the order added; the first one opens. Returns the sheet's index.
    int agregarHoja(const QString& nombre, bool oculta = false);
    // Width in characters; new cells typed in the column take `estilo`.
    void columna(int hoja, int columna, double ancho, Estilo estilo = Estilo::Normal);
    // Control characters other than tab and line feed are dropped; the text is cut at the
    // spreadsheet's 32 767 characters.
    void texto(int hoja, Celda c, const QString& valor, Estilo estilo = Estilo::Normal);
    // NaN and infinities have no cell form: the cell is left empty.
    void numero(int hoja, Celda c, double valor, Estilo estilo = Estilo::Normal);
    // The rows above `fila` stay in view while scrolling.
    void inmovilizarHasta(int hoja, int fila);
    void nombrarRango(const QString& nombre, int hoja, Celda desde, Celda hasta);
    // Applies to rows desde..hasta of one column.
    void validar(int hoja, int columna, int desde, int hasta, const Validacion& v);

    // The workbook's bytes; empty when it could not be written (*error then says why).
    QByteArray contenido(QString* error = nullptr) const;
    // Written aside and renamed when complete; false + `error` (Spanish) on failure.
    bool guardarComo(const platform::SalidaPermitida& salida, QString* error) const;

private:
    // Writes the workbook at `ruta`; false + *error (Spanish, without the path).
    bool escribirEn(const QString& ruta, QString* error) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace formatos
