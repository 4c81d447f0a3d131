#pragma once

#include "platform/Salidas.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace formatos {

// A cell as the spreadsheet numbers it: row 1, column 1 is A1.
struct Celda {
    int fila = 0;
    int columna = 0;
    constexpr bool valida() const { return fila >= 1 && columna >= 1; }
    friend constexpr bool operator==(Celda, Celda) = default;
};

// "B15" -> {15, 2}; an invalid Celda for anything else. Usable at compile time.
constexpr Celda celda(const char* ref) {
    int col = 0;
    int fila = 0;
    const char* p = ref;
    while (*p >= 'A' && *p <= 'Z' && col <= 16384)
        col = col * 26 + (*p++ - 'A' + 1);
    while (*p >= '0' && *p <= '9' && fila <= 1048576)
        fila = fila * 10 + (*p++ - '0');
    if (*p != '\0' || col == 0 || fila == 0 || col > 16384 || fila > 1048576)
        return {};
    return {fila, col};
}

// {15, 2} -> "B15".
QString referencia(Celda c);

// Edges of a range for Libro::bordesFinos.
namespace bordes {
enum : unsigned {
    Izquierdo = 1u << 0,
    Derecho = 1u << 1,
    Superior = 1u << 2,
    Inferior = 1u << 3,
    VerticalInterior = 1u << 4,
    HorizontalInterior = 1u << 5,
};
} // namespace bordes

// One .xlsx workbook opened from a template, with one worksheet to fill, saved as a new file.
// The template is never modified. Written cells keep their template style; parts that are not
// touched are copied as they are.
class Libro {
public:
    Libro();
    ~Libro();
    Libro(const Libro&) = delete;
    Libro& operator=(const Libro&) = delete;

    // Opens the template and finds the worksheet by its name (through the workbook's
    // relationships, never by file name). On failure returns false and error() names the cause.
    bool abrir(const QString& rutaPlantilla, const QString& nombreHoja = QStringLiteral("Hoja1"));
    // Spanish text of the last failure of abrir or guardarComo.
    QString error() const;

    // The cell's stored text: the string, or a number's or formula result's raw value;
    // empty when the cell is absent or empty.
    QString texto(Celda c) const;

    // A value as it comes from the database: null leaves the cell empty, numbers stay numbers,
    // booleans become TRUE/FALSE, everything else is text.
    void escribir(Celda c, const QVariant& valor);
    // NaN and infinities have no cell form: the cell is left empty.
    void escribirNumero(Celda c, double valor);
    // Control characters are dropped and the text is cut at the spreadsheet's 32 767 limit.
    void escribirTexto(Celda c, const QString& texto);
    // Appends to the cell's text, keeping the formatting runs of a rich text.
    void anexarTexto(Celda c, const QString& sufijo);
    // Removes the value and keeps the cell's style; an absent cell stays absent.
    void vaciar(Celda c);
    // English function names and ',' separators; a leading '=' is optional. The workbook is
    // marked for recalculation on opening and no cached result is written.
    void escribirFormula(Celda c, const QString& formula);

    // Thin continuous lines in automatic colour on the given edges (bordes::*) of the range
    // desde:hasta. Other edges of the cells keep what the template has.
    void bordesFinos(Celda desde, Celda hasta, unsigned lados);
    void negrita(Celda c);
    // Rows `antesDe` and below move down by `cuantas`, with their cells, heights and merged
    // areas, and so do the workbook's names that point at them. Formulas are not rewritten.
    void insertarFilas(int antesDe, int cuantas);
    void ocultarFilas(int desde, int hasta);
    // Rows from `desde` to `hasta` whose wrapped texts need more lines than the row shows grow
    // to show them; neither spreadsheet program measures them on opening. The measure is an
    // estimate from the widths of Calibri's characters, on the generous side.
    void ajustarAltoFilas(int desde, int hasta);
    // Columns where a wrapped text of rows `desde` to `hasta` has a word wider than the column
    // grow to hold it, so that no word is cut across lines (same estimate as above; merged
    // cells are left out). Call it before ajustarAltoFilas.
    void ensancharColumnas(int desde, int hasta);
    // Rows from `desde` to `hasta` all take the height of the tallest of them.
    void igualarAltoFilas(int desde, int hasta);
    // Rows `desde` to `hasta` are filled only while the workbook is saved: `llenar(a, b)` writes
    // rows a to b through this Libro, run after run, and each run goes to the file before the
    // next is filled, so that a long table is never held whole. Each run starts from the rows the
    // template has there. With `medir`, the columns grow to the words of the range's wrapped
    // texts and the rows take the height of the tallest, as ensancharColumnas, ajustarAltoFilas
    // and igualarAltoFilas do. Cells of the range read empty; `llenar` and what it uses must
    // last until guardarComo. One range per workbook.
    void filasEnFlujo(int desde, int hasta, std::function<void(int a, int b)> llenar, bool medir);
    // The rows that the workbook's name `nombre` covers on the worksheet ("Hoja1!$58:$66" or
    // "Hoja1!$A$58:$G$66"); false when there is no such name or it is not one range there.
    bool filasDeNombre(const QString& nombre, int* desde, int* hasta) const;

    // Replaces `marca` by `texto`, taken literally, in the page headers and footers.
    void completarEncabezados(const QString& marca, const QString& texto);

    // Leaves the cursor on the cell and makes the worksheet the one shown on opening.
    void seleccionar(Celda c);
    // Locks cells, drawing objects and scenarios with the legacy password hash.
    void proteger(const QString& clave);

    // Writes the workbook to `ruta` through a temporary file renamed at the end, so a failure
    // leaves no file behind (nor changes an existing one). false + error() on failure.
    bool guardarComo(const platform::SalidaPermitida& salida);

    // The 16-bit legacy sheet-protection verifier as 4 upper-case hex digits ("KUMT" -> C8A5).
    static QString hashClave(const QString& clave);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace formatos
