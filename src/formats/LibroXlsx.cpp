/*
 * Builds .xlsx workbooks through libxlsxwriter. The public calls only record sheets, cells, row
 * and column settings, merges, page setup, validations, caller formats and defined names in Impl.
 * escribirEn replays all of it into a new libxlsxwriter workbook in a fixed order, keeps the first
 * error and always closes the workbook, which writes the file. contenido runs escribirEn inside a
 * temporary folder and reads the file back; guardarComo lets platform::escribirPorRuta choose the
 * temporary path. Style numbers 0 to 7 are the fixed Estilo formats, and higher numbers index the
 * caller's agregarFormato list.
 */
#include "formats/LibroXlsx.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace formatos {

namespace {

// 1 January 2020, 00:00 UTC: the creation time written into every workbook, so that equal
// workbooks give equal files.
constexpr time_t kCreacion = 1577836800;
// Longer prompt and error titles and texts make Excel repair the file; libxlsxwriter refuses
// them.
constexpr qsizetype kMaximoTituloValidacion = 32;
// Both limits count UTF-16 units through QString::left, applied before textoCelda cleans the text.
constexpr qsizetype kMaximoMensajeValidacion = 255;
// The spreadsheet's limit on a cell's text; textoCelda cuts there.
constexpr qsizetype kMaximoTexto = 32767;
// The Estilo values are formats 0 to 7; the caller's own (agregarFormato) follow.
constexpr int kEstilosFijos = 8;
// libxlsxwriter's measures of Calibri 11: a digit is 7 pixels wide, a cell's padding 5.
constexpr double kPixelesDigito = 7, kPixelesMargen = 5;

// One recorded cell. texto holds the cleaned UTF-8 text, or the formula without its '='. Vacia
// writes a blank cell that still carries estilo. estilo is a style number resolved only in
// escribirEn.
struct Valor {
    enum class Tipo { Texto, Numero, Formula, Vacia } tipo = Tipo::Texto;
    std::string texto; // the text or the formula
    double numero = 0;
    int estilo = 0;
};

// Width in characters and the style number of the whole column.
struct Columna {
    double ancho = 0;
    int estilo = 0;
};

// An alto of 0 keeps the default height, so a row can be hidden without choosing one.
struct Fila {
    double alto = 0;
    bool oculta = false;
};

// A validation for rows desde..hasta of one column, all 1-based until agregarValidacion converts
// them.
struct ValidacionEn {
    int columna, desde, hasta;
    LibroXlsx::Validacion v;
};

// Holds everything recorded for one sheet. celdas is keyed by (row, column), so cells are replayed
// in row-major order, and writing a cell again replaces its value and style. pagina is set only
// when the caller asked for page setup.
struct Hoja {
    QString nombre;
    bool oculta = false;
    int inmovilizar = 0;
    std::map<int, Columna> columnas;
    std::map<std::pair<int, int>, Valor> celdas;
    std::vector<ValidacionEn> validaciones;
    std::map<int, Fila> filas;
    std::vector<std::pair<Celda, Celda>> uniones;
    std::optional<LibroXlsx::Pagina> pagina;
    bool sinCuadricula = false;
};

// UTF-8 without the control characters a cell cannot hold, at most kMaximoTexto characters.
std::string textoCelda(const QString& texto) {
    // Example: "a\rb\tc" becomes "ab\tc". The length check comes before each append, so at most
    // kMaximoTexto UTF-16 units are kept, and dropped control characters do not count toward it.
    QString limpio;
    limpio.reserve(std::min(texto.size(), kMaximoTexto));
    for (const QChar c : texto) {
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t')
            continue;
        if (limpio.size() == kMaximoTexto)
            break;
        limpio += c;
    }
    return limpio.toStdString();
}

// "B15" gives "$B$15": a dollar goes before the first digit, then another in front.
QString absoluta(Celda c) {
    QString r = referencia(c);
    r.insert(r.indexOf(QRegularExpression(QStringLiteral("[0-9]"))), QLatin1Char('$'));
    return QLatin1Char('$') + r;
}

// The formats of the Estilo values, in the enum's order; Normal is none.
std::array<lxw_format*, kEstilosFijos> estilosDe(lxw_workbook* libro) {
    // Slot 0, Normal, stays null, so those cells get libxlsxwriter's default format. The formats
    // belong to the workbook passed in and are freed when it is closed, so each new workbook needs
    // its own set.
    std::array<lxw_format*, kEstilosFijos> f{};
    lxw_format* encabezado = workbook_add_format(libro);
    format_set_bold(encabezado);
    format_set_pattern(encabezado, LXW_PATTERN_SOLID);
    format_set_bg_color(encabezado, 0xD9E1F2);
    format_set_border(encabezado, LXW_BORDER_THIN);
    format_set_align(encabezado, LXW_ALIGN_CENTER);
    format_set_align(encabezado, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(encabezado);
    lxw_format* texto = workbook_add_format(libro);
    // Built-in format 49 is "@", so numbers typed into such cells stay text.
    format_set_num_format_index(texto, 49); // "@"
    lxw_format* entero = workbook_add_format(libro);
    format_set_num_format_index(entero, 1); // "0"
    lxw_format* decimal = workbook_add_format(libro);
    format_set_num_format(decimal, "0.0");
    lxw_format* titulo = workbook_add_format(libro);
    format_set_bold(titulo);
    format_set_font_size(titulo, 14);
    lxw_format* parrafo = workbook_add_format(libro);
    format_set_align(parrafo, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(parrafo);
    f[std::size_t(LibroXlsx::Estilo::Encabezado)] = encabezado;
    f[std::size_t(LibroXlsx::Estilo::Texto)] = texto;
    f[std::size_t(LibroXlsx::Estilo::Entero)] = entero;
    f[std::size_t(LibroXlsx::Estilo::Decimal)] = decimal;
    f[std::size_t(LibroXlsx::Estilo::Titulo)] = titulo;
    f[std::size_t(LibroXlsx::Estilo::Parrafo)] = parrafo;
    lxw_format* miles = workbook_add_format(libro);
    format_set_num_format_index(miles, 3); // "#,##0"
    f[std::size_t(LibroXlsx::Estilo::Miles)] = miles;
    return f;
}

// Turns one caller Formato into a workbook format. relleno below 0 means no fill; otherwise it is
// a 0xRRGGBB colour. Only the four outer edge bits of bordes are read. A non-empty codigo wins
// over a built-in index, and numero 0 keeps General. General and Inferior alignment set nothing
// because they are the defaults. libre unlocks the cell, which only matters once the sheet is
// protected.
lxw_format* formatoDe(lxw_workbook* libro, const LibroXlsx::Formato& f) {
    using H = LibroXlsx::Formato::Horizontal;
    using V = LibroXlsx::Formato::Vertical;
    lxw_format* x = workbook_add_format(libro);
    if (f.negrita)
        format_set_bold(x);
    if (f.cursiva)
        format_set_italic(x);
    format_set_font_size(x, f.tamano);
    if (f.relleno >= 0) {
        format_set_pattern(x, LXW_PATTERN_SOLID);
        format_set_bg_color(x, lxw_color_t(f.relleno));
    }
    if (f.bordes & bordes::Izquierdo)
        format_set_left(x, LXW_BORDER_THIN);
    if (f.bordes & bordes::Derecho)
        format_set_right(x, LXW_BORDER_THIN);
    if (f.bordes & bordes::Superior)
        format_set_top(x, LXW_BORDER_THIN);
    if (f.bordes & bordes::Inferior)
        format_set_bottom(x, LXW_BORDER_THIN);
    if (!f.codigo.isEmpty())
        format_set_num_format(x, f.codigo.toStdString().c_str());
    else if (f.numero > 0)
        format_set_num_format_index(x, uint8_t(f.numero));
    switch (f.horizontal) {
    case H::General:
        break;
    case H::Izquierda:
        format_set_align(x, LXW_ALIGN_LEFT);
        break;
    case H::Centro:
        format_set_align(x, LXW_ALIGN_CENTER);
        break;
    case H::Derecha:
        format_set_align(x, LXW_ALIGN_RIGHT);
        break;
    }
    switch (f.vertical) {
    case V::Inferior:
        break;
    case V::Centro:
        format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
        break;
    case V::Superior:
        format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
        break;
    }
    if (f.ajustar)
        format_set_text_wrap(x);
    if (f.girar)
        format_set_rotation(x, 90);
    if (f.libre)
        format_set_unlocked(x);
    return x;
}

// Applies one Pagina to a sheet and returns the first error met, while later settings still run.
// paginasAncho fits the width to that many pages and passes 0 for the height, meaning as many
// pages tall as needed. A header or footer is set when it has text or a margin. Repeated rows and
// the print area turn 1-based into 0-based, so repetirDesde 3 and repetirHasta 4 become rows 2 and
// 3.
lxw_error prepararPagina(lxw_worksheet* hoja, const LibroXlsx::Pagina& p) {
    if (p.apaisada)
        worksheet_set_landscape(hoja);
    else
        worksheet_set_portrait(hoja);
    if (p.papel > 0)
        worksheet_set_paper(hoja, uint8_t(p.papel));
    if (p.paginasAncho > 0)
        worksheet_fit_to_pages(hoja, uint16_t(p.paginasAncho), 0);
    worksheet_set_margins(hoja, p.izquierdo, p.derecho, p.superior, p.inferior);
    lxw_error falla = LXW_NO_ERROR;
    // Keeps the first error: once falla is set, later results are ignored.
    const auto anotar = [&](lxw_error e) { falla = falla ? falla : e; };
    lxw_header_footer_options encabezado{};
    encabezado.margin = p.margenEncabezado;
    lxw_header_footer_options pie{};
    pie.margin = p.margenPie;
    if (!p.encabezado.isEmpty() || p.margenEncabezado > 0)
        anotar(worksheet_set_header_opt(hoja, p.encabezado.toStdString().c_str(), &encabezado));
    if (!p.pie.isEmpty() || p.margenPie > 0)
        anotar(worksheet_set_footer_opt(hoja, p.pie.toStdString().c_str(), &pie));
    // Rows are repeated only for a valid, ordered pair; otherwise the setting is skipped without
    // an error.
    if (p.repetirDesde >= 1 && p.repetirHasta >= p.repetirDesde)
        anotar(worksheet_repeat_rows(hoja, lxw_row_t(p.repetirDesde - 1),
                                     lxw_row_t(p.repetirHasta - 1)));
    if (p.areaDesde.valida() && p.areaHasta.valida())
        anotar(worksheet_print_area(
            hoja, lxw_row_t(p.areaDesde.fila - 1), lxw_col_t(p.areaDesde.columna - 1),
            lxw_row_t(p.areaHasta.fila - 1), lxw_col_t(p.areaHasta.columna - 1)));
    return falla;
}

// Builds one libxlsxwriter validation and applies it to rows desde..hasta of its column, 0-based
// in the call. dv points into the local strings formula, titulo and mensaje, which stay alive
// until the call returns. An empty title or message is left null, so no empty prompt is written.
// The same title and message serve both prompt and error.
lxw_error agregarValidacion(lxw_worksheet* hoja, const ValidacionEn& e) {
    using Tipo = LibroXlsx::Validacion::Tipo;
    const LibroXlsx::Validacion& v = e.v;
    lxw_data_validation dv{};
    std::string formula;
    switch (v.tipo) {
    case Tipo::Lista:
        // The list is taken as a formula, such as Listas!$A$1:$A$5 or a defined name.
        dv.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
        formula = v.lista.toStdString();
        dv.value_formula = formula.data();
        break;
    case Tipo::Decimal:
    case Tipo::Entero:
        dv.validate =
            v.tipo == Tipo::Decimal ? LXW_VALIDATION_TYPE_DECIMAL : LXW_VALIDATION_TYPE_INTEGER;
        dv.criteria = v.minimoIncluido ? LXW_VALIDATION_CRITERIA_GREATER_THAN_OR_EQUAL_TO
                                       : LXW_VALIDATION_CRITERIA_GREATER_THAN;
        dv.value_number = v.minimo;
        break;
    case Tipo::LargoTexto:
        dv.validate = LXW_VALIDATION_TYPE_LENGTH;
        dv.criteria = LXW_VALIDATION_CRITERIA_LESS_THAN_OR_EQUAL_TO;
        dv.value_number = v.largoMaximo;
        break;
    }
    std::string titulo = textoCelda(v.titulo.left(kMaximoTituloValidacion));
    std::string mensaje = textoCelda(v.mensaje.left(kMaximoMensajeValidacion));
    if (!titulo.empty()) {
        dv.input_title = titulo.data();
        dv.error_title = titulo.data();
    }
    if (!mensaje.empty()) {
        dv.input_message = mensaje.data();
        dv.error_message = mensaje.data();
    }
    return worksheet_data_validation_range(hoja, lxw_row_t(e.desde - 1), lxw_col_t(e.columna - 1),
                                           lxw_row_t(e.hasta - 1), lxw_col_t(e.columna - 1), &dv);
}

} // namespace

// Recorded state of the whole workbook. Caller formats are kept as descriptions and become
// libxlsxwriter formats only inside escribirEn, because a format belongs to a single workbook.
struct LibroXlsx::Impl {
    std::vector<Hoja> hojas;
    std::vector<Formato> formatos; // the caller's own, numbered from kEstilosFijos
    std::vector<std::pair<std::string, std::string>> nombres; // defined names and their ranges

    // at throws std::out_of_range for any index that agregarHoja never returned.
    Hoja& hoja(int i) { return hojas.at(std::size_t(i)); }
};

LibroXlsx::LibroXlsx() : d(std::make_unique<Impl>()) {}
LibroXlsx::~LibroXlsx() = default;
LibroXlsx::LibroXlsx(LibroXlsx&&) noexcept = default;
LibroXlsx& LibroXlsx::operator=(LibroXlsx&&) noexcept = default;

int LibroXlsx::agregarHoja(const QString& nombre, bool oculta) {
    Hoja h;
    h.nombre = nombre;
    h.oculta = oculta;
    d->hojas.push_back(std::move(h));
    return int(d->hojas.size()) - 1;
}

// The first caller format gets number 8 (kEstilosFijos), the next 9, and so on. These numbers are
// accepted wherever a style number is taken.
int LibroXlsx::agregarFormato(const Formato& f) {
    d->formatos.push_back(f);
    return kEstilosFijos + int(d->formatos.size()) - 1;
}

// Example: stored 10 is 70 pixels, at least the 12 that one character plus padding needs, so it
// shows as (70 - 5) / 7 ≈ 9.29. Stored 1 is 7 pixels, below 12, so it shows as 7 / 12 ≈ 0.58. A
// negative pixel count gives 0.
double LibroXlsx::anchoMostrado(double guardado) {
    // The inverse of libxlsxwriter's conversion: whole pixels, the padding taken off from
    // one character on and shared out below it.
    const double pixeles = std::round(guardado * kPixelesDigito);
    if (pixeles >= kPixelesDigito + kPixelesMargen)
        return (pixeles - kPixelesMargen) / kPixelesDigito;
    return std::max(0.0, pixeles) / (kPixelesDigito + kPixelesMargen);
}

void LibroXlsx::columna(int hoja, int columna, double ancho, Estilo estilo) {
    d->hoja(hoja).columnas[columna] = {ancho, int(estilo)};
}

// This overload takes any style number: an Estilo value or one returned by agregarFormato.
void LibroXlsx::columna(int hoja, int columna, double ancho, int formato) {
    d->hoja(hoja).columnas[columna] = {ancho, formato};
}

void LibroXlsx::texto(int hoja, Celda c, const QString& valor, Estilo estilo) {
    texto(hoja, c, valor, int(estilo));
}

// Text is cleaned and cut by textoCelda when it is recorded, not when it is written.
void LibroXlsx::texto(int hoja, Celda c, const QString& valor, int formato) {
    d->hoja(hoja).celdas[{c.fila, c.columna}] = {Valor::Tipo::Texto, textoCelda(valor), 0, formato};
}

void LibroXlsx::vacia(int hoja, Celda c, int formato) {
    d->hoja(hoja).celdas[{c.fila, c.columna}] = {Valor::Tipo::Vacia, {}, 0, formato};
}

void LibroXlsx::formula(int hoja, Celda c, const QString& formula, int formato) {
    // A leading '=' is stripped, so "=SUM(A1:A3)" and "SUM(A1:A3)" are stored alike.
    const QString f = formula.startsWith(u'=') ? formula.mid(1) : formula;
    d->hoja(hoja).celdas[{c.fila, c.columna}] = {Valor::Tipo::Formula, textoCelda(f), 0, formato};
}

// NaN and infinities remove the cell, including any value written there earlier, instead of
// storing a number the file cannot hold.
void LibroXlsx::numero(int hoja, Celda c, double valor, Estilo estilo) {
    if (std::isfinite(valor))
        d->hoja(hoja).celdas[{c.fila, c.columna}] = {Valor::Tipo::Numero, {}, valor, int(estilo)};
    else
        d->hoja(hoja).celdas.erase({c.fila, c.columna});
}

// Replaces any earlier setting of the row; the height is in points, with 0 meaning the default.
void LibroXlsx::fila(int hoja, int fila, double alto, bool oculta) {
    d->hoja(hoja).filas[fila] = {alto, oculta};
}

// Merged areas are replayed before any cell is written; see escribirEn.
void LibroXlsx::unir(int hoja, Celda desde, Celda hasta) {
    d->hoja(hoja).uniones.push_back({desde, hasta});
}

void LibroXlsx::pagina(int hoja, const Pagina& p) {
    d->hoja(hoja).pagina = p;
}

void LibroXlsx::sinCuadricula(int hoja) {
    d->hoja(hoja).sinCuadricula = true;
}

void LibroXlsx::inmovilizarHasta(int hoja, int fila) {
    d->hoja(hoja).inmovilizar = fila;
}

// The sheet name is always quoted, with apostrophes doubled, and the formula keeps its '='. Sheet
// Hoja 1 with A1 to B2 gives ='Hoja 1'!$A$1:$B$2.
void LibroXlsx::nombrarRango(const QString& nombre, int hoja, Celda desde, Celda hasta) {
    const QString enFormula =
        QString(d->hoja(hoja).nombre).replace(QLatin1Char('\''), QStringLiteral("''"));
    d->nombres.push_back(
        {nombre.toStdString(), QStringLiteral("='%1'!%2:%3")
                                   .arg(enFormula, absoluta(desde), absoluta(hasta))
                                   .toStdString()});
}

void LibroXlsx::nombrarFilas(const QString& nombre, int hoja, int desde, int hasta) {
    // Quoted only when needed, as the spreadsheet programs write it (Hoja1!$58:$66): a name
    // of other characters, or one that reads as a cell (AB12).
    static const QRegularExpression llano(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression comoCelda(QStringLiteral("^[A-Za-z]{1,3}[0-9]+$"));
    QString enFormula = d->hoja(hoja).nombre;
    // Examples: Hoja1 stays bare, giving =Hoja1!$58:$66. Mi hoja has a space and AB12 reads as a
    // cell, so they become 'Mi hoja' and 'AB12'.
    if (!llano.match(enFormula).hasMatch() || comoCelda.match(enFormula).hasMatch())
        enFormula = QLatin1Char('\'') + enFormula.replace(QLatin1Char('\''), QStringLiteral("''")) +
                    QLatin1Char('\'');
    d->nombres.push_back(
        {nombre.toStdString(),
         QStringLiteral("=%1!$%2:$%3").arg(enFormula).arg(desde).arg(hasta).toStdString()});
}

void LibroXlsx::validar(int hoja, int columna, int desde, int hasta, const Validacion& v) {
    d->hoja(hoja).validaciones.push_back({columna, desde, hasta, v});
}

// Writes the whole recorded workbook to ruta. The order is: properties, all formats, then for each
// sheet its visibility, gridlines, page setup, rows, merges, frozen panes, columns, cells and
// validations. Defined names come last, once every sheet they may name exists. Each failure is
// kept only if none came before, and work goes on unless a sheet cannot be added.
bool LibroXlsx::escribirEn(const QString& ruta, QString* error) const {
    // Its MinGW build opens the file through the C runtime, which reads the ANSI code page
    // (Qt's 8-bit name there), not UTF-8 as libzip does.
    const QByteArray archivo = QFile::encodeName(ruta);
    lxw_workbook_options opciones{};
    lxw_workbook* libro = workbook_new_opt(archivo.constData(), &opciones);
    if (!libro) {
        *error = QStringLiteral("no se pudo crear el libro (memoria insuficiente)");
        return false;
    }
    // The fixed creation time replaces the current time, so equal content gives equal files.
    lxw_doc_properties propiedades{};
    propiedades.created = kCreacion;
    lxw_error falla = workbook_set_properties(libro, &propiedades);
    const auto estilos = estilosDe(libro);
    std::vector<lxw_format*> propios;
    for (const Formato& f : d->formatos)
        propios.push_back(formatoDe(libro, f));
    // Resolves a style number. 0 to 7 are the fixed formats, with 0 null; 9 gives propios[1];
    // anything else gives null, which means the default format.
    const auto estilo = [&](int e) -> lxw_format* {
        if (e >= 0 && e < kEstilosFijos)
            return estilos[std::size_t(e)];
        const std::size_t i = std::size_t(e - kEstilosFijos);
        return e >= kEstilosFijos && i < propios.size() ? propios[i] : nullptr;
    };
    for (const Hoja& h : d->hojas) {
        // libxlsxwriter returns null for a name it rejects; LXW_ERROR_SHEETNAME_ALREADY_USED is
        // recorded and no further sheets are added.
        lxw_worksheet* hoja = workbook_add_worksheet(libro, h.nombre.toStdString().c_str());
        if (!hoja) {
            falla = falla ? falla : LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        if (h.oculta)
            worksheet_hide(hoja);
        if (h.sinCuadricula)
            worksheet_gridlines(hoja, LXW_HIDE_ALL_GRIDLINES);
        if (h.pagina)
            if (const lxw_error e = prepararPagina(hoja, *h.pagina))
                falla = falla ? falla : e;
        for (const auto& [n, f] : h.filas) {
            lxw_row_col_options opciones{};
            opciones.hidden = f.oculta;
            // Row numbers become 0-based; a row recorded only to be hidden keeps the default
            // height.
            if (const lxw_error e = worksheet_set_row_opt(hoja, lxw_row_t(n - 1),
                                                          f.alto > 0 ? f.alto : LXW_DEF_ROW_HEIGHT,
                                                          nullptr, &opciones))
                falla = falla ? falla : e;
        }
        // Without a format nor a text the range writes no cell: the cells written below keep
        // their own.
        for (const auto& [a, b] : h.uniones)
            if (const lxw_error e = worksheet_merge_range(
                    hoja, lxw_row_t(a.fila - 1), lxw_col_t(a.columna - 1), lxw_row_t(b.fila - 1),
                    lxw_col_t(b.columna - 1), "", nullptr))
                falla = falla ? falla : e;
        // Values 0 and 1 freeze nothing; 3 freezes rows 1 and 2.
        if (h.inmovilizar > 1)
            worksheet_freeze_panes(hoja, lxw_row_t(h.inmovilizar - 1), 0);
        for (const auto& [n, c] : h.columnas)
            if (const lxw_error e = worksheet_set_column(hoja, lxw_col_t(n - 1), lxw_col_t(n - 1),
                                                         c.ancho, estilo(c.estilo)))
                falla = falla ? falla : e;
        // Cells go out in row-major order, each with its resolved format; an unknown style number
        // writes the cell with the default format.
        for (const auto& [celda, v] : h.celdas) {
            const lxw_row_t fila = lxw_row_t(celda.first - 1);
            const lxw_col_t col = lxw_col_t(celda.second - 1);
            lxw_format* formato = estilo(v.estilo);
            lxw_error e = LXW_NO_ERROR;
            switch (v.tipo) {
            case Valor::Tipo::Texto:
                e = worksheet_write_string(hoja, fila, col, v.texto.c_str(), formato);
                break;
            case Valor::Tipo::Numero:
                e = worksheet_write_number(hoja, fila, col, v.numero, formato);
                break;
            case Valor::Tipo::Formula:
                e = worksheet_write_formula(hoja, fila, col, v.texto.c_str(), formato);
                break;
            case Valor::Tipo::Vacia:
                e = worksheet_write_blank(hoja, fila, col, formato);
                break;
            }
            falla = falla ? falla : e;
        }
        for (const ValidacionEn& v : h.validaciones)
            if (const lxw_error e = agregarValidacion(hoja, v))
                falla = falla ? falla : e;
    }
    // Names are defined only after all sheets exist, since their formulas refer to sheets by name.
    for (const auto& [nombre, rango] : d->nombres)
        if (const lxw_error e = workbook_define_name(libro, nombre.c_str(), rango.c_str()))
            falla = falla ? falla : e;
    // Closing writes the file and frees the workbook, whatever failed before.
    const lxw_error cierre = workbook_close(libro);
    falla = falla ? falla : cierre;
    // The message carries libxlsxwriter's own text for the first failure; callers prefix it with
    // context.
    if (falla != LXW_NO_ERROR) {
        *error = QStringLiteral("no se pudo armar el libro (%1)")
                     .arg(QString::fromUtf8(lxw_strerror(falla)));
        return false;
    }
    return true;
}

// Here error may be null. The temporary folder and its file are removed when dir goes out of
// scope, after the bytes have been read. When error is given, an empty result always comes with a
// reason.
QByteArray LibroXlsx::contenido(QString* error) const {
    QString motivo;
    QTemporaryDir dir;
    QByteArray bytes;
    const QString ruta = dir.filePath(QStringLiteral("libro.xlsx"));
    if (!dir.isValid()) {
        motivo = QStringLiteral("no hay una carpeta temporal donde armar el libro");
    } else if (escribirEn(ruta, &motivo)) {
        QFile f(ruta);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        if (bytes.isEmpty())
            motivo = QStringLiteral("no se pudo leer el libro armado");
    }
    if (error && bytes.isEmpty())
        *error = motivo;
    return bytes;
}

// escribirPorRuta supplies the temporary path. The arguments of arg are read before *motivo is
// overwritten, so the inner reason ends up inside the new message, after the destination shown
// with native separators.
bool LibroXlsx::guardarComo(const platform::SalidaPermitida& salida, QString* error) const {
    return platform::escribirPorRuta(
        salida,
        [&](const QString& temporal, QString* motivo) {
            if (escribirEn(temporal, motivo))
                return true;
            *motivo = QStringLiteral("No se pudo escribir «%1»: %2.")
                          .arg(QDir::toNativeSeparators(salida.ruta()), *motivo);
            return false;
        },
        error);
}

} // namespace formatos
