#pragma once

#include "formats/Libro.h"
#include "formats/libro/Xml.h"

#include <pugixml.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The worksheet being filled: cells, their strings and formulas, the view and protection.
namespace formatos::libro {

class Estilos;

// Column of a cell reference's letters, either case ("AB12" -> 28); 0 without letters.
int columnaReferencia(const char* ref);
// The text of an <si> or <is>, phonetic runs left out.
std::string textoCadena(const pugi::xml_node& contenedor);
// The order of a worksheet's children.
extern const OrdenHijos kOrdenHoja;

// "B15" into buf (at least 24 bytes); returns its length.
int escribirReferencia(char* buf, int fila, int columna);

// The range of a sheet's cells, grown row by row.
struct Usado {
    int fMin = 0, fMax = 0, cMin = 0, cMax = 0;
    // "A1:Q75"; "A1" for a sheet without cells.
    std::string referencia() const;
};
// Drops the cached results of formulas so that every reader recalculates them; returns whether
// any formula was found. Grows `usado` by the cells seen when given.
bool quitarResultadosFila(pugi::xml_node fila, Usado* usado);
bool quitarResultados(pugi::xml_node datosHoja, Usado* usado);

// A range text ("C18:E18", "$58:$66", "$A$1:$G$75") with its row numbers from `desde` on
// moved down by `k`.
std::string desplazarFilas(std::string_view rango, int desde, int k);

// The lines that `texto` takes wrapped at `ancho` points in Calibri (or Carlito) of `tamano`
// points: a word goes whole onto a line while it fits; a word wider than the line is cut.
int lineasTexto(QStringView texto, double ancho, double tamano);
// The width in points of the widest word of `texto` in Calibri of `tamano` points.
double anchoPalabraMasLarga(QStringView texto, double tamano);

class Hoja {
public:
    // The worksheet part and the shared strings (left empty when the workbook has none), to be
    // loaded before preparar().
    pugi::xml_document& documento() { return hoja_; }
    pugi::xml_document& cadenas() { return cadenas_; }
    // false when the part is not a worksheet.
    bool preparar();

    QString leer(Celda ref) const;
    void numero(Celda ref, double v);
    void logico(Celda ref, bool v);
    void texto(Celda ref, const QString& t);
    void anexar(Celda ref, const QString& sufijo);
    void vaciar(Celda ref);
    void formula(Celda ref, QString f);

    void bordesFinos(Celda a, Celda b, unsigned lados, Estilos& estilos);
    void negrita(Celda ref, Estilos& estilos);

    // Rows `antesDe` and below move down by `cuantas` with their cells and merged areas.
    void insertarFilas(int antesDe, int cuantas);
    void ocultarFilas(int desde, int hasta);
    void ajustarAltos(int desde, int hasta, const Estilos& estilos);
    void ensancharColumnas(int desde, int hasta, const Estilos& estilos);
    void igualarAltos(int desde, int hasta);

    // Rows `desde` to `hasta` filled by `llenar(a, b)` run after run while the part is saved,
    // each run written out before the next is filled (see Libro::filasEnFlujo).
    using Llenado = std::function<void(int desde, int hasta)>;
    void filasEnFlujo(int desde, int hasta, Llenado llenar, bool medir);

    // Replaces `marca` by `texto` in every page header and footer.
    void completarEncabezados(const QString& marca, const QString& texto);

    void seleccionar(Celda ref);
    // Whether seleccionar made this the sheet shown on opening.
    bool activada() const { return activada_; }
    void proteger(const QString& clave);

    // The part as it is saved: no cached formula results, the used range recomputed.
    std::string guardar(const Estilos& estilos);
    // Whether the sheet holds formulas (known for certain after guardar).
    bool hayFormulas() const { return hayFormulas_; }

private:
    pugi::xml_node fila(int n, bool crear);
    int estiloNuevaCelda(const pugi::xml_node& f, int columna) const;
    bool esCelda(const pugi::xml_node& n) const;
    pugi::xml_node celda(Celda ref, bool crear);
    pugi::xml_node contenedorTexto(const pugi::xml_node& c) const;
    // Each wrapped, unturned text of the shown rows `desde` to `hasta` outside merged areas, with
    // its row and column, its type size, and the size its widths are measured with (bold is wider).
    using VisitaTexto = std::function<void(int fila, int columna, const QString& texto,
                                           double tamano, double tamanoAncho)>;
    void textosAjustados(int desde, int hasta, const Estilos& estilos, const VisitaTexto& f);
    double anchoDe(int columna) const;
    double altoMayor(int desde, int hasta) const;
    void fijarAltos(int desde, int hasta, double alto);
    void olvidarCursor();
    void abrirTanda(int desde, int hasta);
    void cerrarTanda(int desde, int hasta);
    template <typename F> void porTandas(F&& f);
    void fijarAncho(int columna, double caracteres);

    pugi::xml_document hoja_, cadenas_;
    // Names with the worksheet's namespace prefix (usually none).
    std::string nFila_, nC_, nV_, nF_, nIs_, nT_, nR_;
    pugi::xml_node datos_; // <sheetData>
    std::map<int, pugi::xml_node> filas_;
    std::vector<int> estiloColumna_;   // column -> style index, -1 when the column has none
    std::vector<double> anchoColumna_; // column -> width in characters, 0 when not given
    double anchoPredeterminado_ = 8.43, altoPredeterminado_ = 15;
    std::vector<pugi::xml_node> itemsCadenas_;
    int cursorFila_ = 0;
    pugi::xml_node cursorNodoFila_, cursorCelda_;
    int cursorColumna_ = 0;
    bool hayFormulas_ = false;
    bool activada_ = false;
    struct Flujo;
    std::shared_ptr<Flujo> flujo_;
};

// Readies another worksheet of the workbook for saving: drops its cached formula results and,
// when `deseleccionar`, its selected tab (only one sheet may be selected, or Excel opens in
// group mode). Returns whether the part changed; `formulas` tells whether it has any.
bool prepararOtraHoja(pugi::xml_document& doc, bool deseleccionar, bool& formulas);

} // namespace formatos::libro
