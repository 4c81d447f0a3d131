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

    // A cell format of the caller's own, for a workbook whose look is described elsewhere (the
    // export templates). Type Calibri; the defaults are the spreadsheet's plain cell.
    struct Formato {
        enum class Horizontal { General, Izquierda, Centro, Derecha };
        enum class Vertical { Inferior, Centro, Superior };
        bool negrita = false;
        bool cursiva = false;
        double tamano = 11;  // points
        int relleno = -1;    // RGB of a solid fill; -1 none
        unsigned bordes = 0; // thin lines in automatic colour on these edges (bordes::*)
        int numero = 0;      // a built-in number format (3 is #,##0)
        QString codigo;      // a number format code of its own ("0.0"), instead of `numero`
        Horizontal horizontal = Horizontal::General;
        Vertical vertical = Vertical::Inferior;
        bool ajustar = false; // wrapped inside the cell
        bool girar = false;   // written upwards
        bool libre = false;   // editable on a protected sheet
    };

    // How a sheet prints.
    struct Pagina {
        bool apaisada = false;
        int papel = 0;        // the spreadsheet's paper code (1 Carta); 0 the printer's
        int paginasAncho = 0; // fitted to this many pages wide, as many tall as needed; 0 not
        // In inches; negative keeps the spreadsheet's default.
        double izquierdo = -1, derecho = -1, superior = -1, inferior = -1;
        double margenEncabezado = -1, margenPie = -1;
        // The spreadsheet's codes: &L &C &R for the thirds, &P page, &N pages.
        QString encabezado, pie;
        int repetirDesde = 0, repetirHasta = 0; // rows printed again at the top of every page
        Celda areaDesde, areaHasta;             // print area; none when invalid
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
    // The number to give the calls below that take a format.
    int agregarFormato(const Formato& f);
    void columna(int hoja, int columna, double ancho, int formato);
    // The width a column shows (as columna() takes it) when the file stores `guardado`: the
    // file adds the cell's padding, some 0,7 characters.
    static double anchoMostrado(double guardado);
    // Control characters other than tab and line feed are dropped; the text is cut at the
    // spreadsheet's 32 767 characters.
    void texto(int hoja, Celda c, const QString& valor, Estilo estilo = Estilo::Normal);
    void texto(int hoja, Celda c, const QString& valor, int formato);
    // An empty cell with a format.
    void vacia(int hoja, Celda c, int formato);
    // English function names and ',' separators; a leading '=' is optional. The cached result
    // is 0: the workbook is marked for recalculation on opening.
    void formula(int hoja, Celda c, const QString& formula, int formato);
    // NaN and infinities have no cell form: the cell is left empty.
    void numero(int hoja, Celda c, double valor, Estilo estilo = Estilo::Normal);
    // Height in points (0 keeps the default) and whether the row is hidden.
    void fila(int hoja, int fila, double alto, bool oculta = false);
    // Merges the range; its cells keep what is written into them.
    void unir(int hoja, Celda desde, Celda hasta);
    void pagina(int hoja, const Pagina& p);
    // No grid lines on screen (they never print).
    void sinCuadricula(int hoja);
    // The rows above `fila` stay in view while scrolling.
    void inmovilizarHasta(int hoja, int fila);
    void nombrarRango(const QString& nombre, int hoja, Celda desde, Celda hasta);
    // A name for rows desde..hasta of a sheet (Hoja1!$58:$66; the sheet quoted where needed).
    void nombrarFilas(const QString& nombre, int hoja, int desde, int hasta);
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
