/*
 * Builds an .xlsx package from nothing, entirely in memory, without a template or a spreadsheet
 * library. The public calls only record sheets, column widths, cell values, frozen rows,
 * validations and defined names in Impl. Nothing is laid out until contenido asks Impl::partes for
 * every package part as a map from path to XML text. contenido then packs those parts into an
 * in-memory zip with a fixed date and compression, and guardarComo hands the resulting bytes to
 * platform::escribirArchivo. Styles come from a fixed stylesheet whose cellXfs entries follow the
 * Estilo enum, so a cell's style number is just the enum value.
 */
#include "formats/LibroNuevo.h"

#include <QDir>

#include <zip.h>

#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace formatos {

namespace {

// Every XML part starts with this declaration; partes prepends it to each part it builds, and
// hojaXml to each worksheet.
constexpr const char* kDeclaracion =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kNsPrincipal = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kNsRelaciones =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kNsPaquete = "http://schemas.openxmlformats.org/package/2006/relationships";
// Prompt and error titles longer than this make Excel repair the file; texts likewise.
constexpr qsizetype kMaximoTituloValidacion = 32;
// Both limits are applied with QString::left, so they count UTF-16 units, and they are applied
// before escaping, which can only lengthen the text.
constexpr qsizetype kMaximoMensajeValidacion = 255;
// 1 January 2020 as the archive's DOS date: fixed, so equal workbooks give equal files.
constexpr zip_uint16_t kFechaDos = ((2020 - 1980) << 9) | (1 << 5) | 1;

// Escapes text for element content and for attribute values by working on its UTF-8 bytes. The
// four markup characters become entities. Bytes below 0x20 other than newline and tab are dropped,
// so a carriage return vanishes. Each byte of a multibyte character passes, because the cast to
// unsigned char puts it at 0x80 or above. Example: "a<b\r" becomes "a&lt;b".
std::string escapar(const QString& texto) {
    std::string r;
    for (const char c : texto.toStdString()) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t')
                r += c;
        }
    }
    return r;
}

std::string numeroXml(double v) {
    char buf[32];
    const auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, fin) : std::string("0");
}

std::string ref(Celda c) {
    return referencia(c).toStdString();
}

// Builds an absolute reference for defined names. "B15" first becomes "B$15" when a dollar goes
// before the first digit, then "$B$15" when another goes in front.
std::string refAbsoluta(Celda c) {
    std::string r = ref(c);
    r.insert(r.find_first_of("0123456789"), 1, '$');
    r.insert(0, 1, '$');
    return r;
}

// The sheet name is always quoted, with each apostrophe doubled, so Hoja'2 becomes 'Hoja''2' and
// stays a single name inside a formula.
std::string nombreEnFormula(const QString& hoja) {
    return "'" + QString(hoja).replace(QLatin1Char('\''), QStringLiteral("''")).toStdString() + "'";
}

// One recorded cell: text when esTexto is set, otherwise the number. estilo is written as the
// cell's style index.
struct Valor {
    bool esTexto = true;
    QString texto;
    double numero = 0;
    LibroNuevo::Estilo estilo = LibroNuevo::Estilo::Normal;
};

// A column's width in characters and the style that new cells typed in it take; each one becomes
// its own one-column <col> element.
struct Columna {
    double ancho = 0;
    LibroNuevo::Estilo estilo = LibroNuevo::Estilo::Normal;
};

// A validation bound to rows desde..hasta of one column, kept until the sheet is laid out.
struct ValidacionEn {
    int columna, desde, hasta;
    LibroNuevo::Validacion v;
};

// Holds everything recorded for one sheet. Rows and cells are ordered maps, so hojaXml emits them
// in ascending row and column order, as sheetData needs, and writing the same cell again replaces
// it. inmovilizar is the first row below the frozen part; 0 or 1 means nothing is frozen.
struct Hoja {
    QString nombre;
    bool oculta = false;
    int inmovilizar = 0;
    std::map<int, Columna> columnas;
    std::map<int, std::map<int, Valor>> filas;
    std::vector<ValidacionEn> validaciones;
};

// Index in cellXfs of each Estilo, in the enum's order.
const char* const kEstilos =
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.0\"/></numFmts>"
    "<fonts count=\"3\">"
    "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "<font><b/><sz val=\"14\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
    "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFD9E1F2\"/><bgColor indexed=\"64\"/>"
    "</patternFill></fill></fills>"
    "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
    "<border><left style=\"thin\"><color indexed=\"64\"/></left><right style=\"thin\"><color "
    "indexed=\"64\"/></right><top style=\"thin\"><color indexed=\"64\"/></top><bottom "
    "style=\"thin\"><color indexed=\"64\"/></bottom><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs>"
    "<cellXfs count=\"7\">"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" "
    "applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment horizontal=\"center\" "
    "vertical=\"center\" wrapText=\"1\"/></xf>"
    "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"1\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyAlignment=\"1\"><alignment vertical=\"top\" wrapText=\"1\"/></xf></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";

// Turns one validation into a <dataValidation> element. A list uses the escaped list text as
// formula1 and no operator. Decimal and Entero compare against minimo with >= or >, and LargoTexto
// allows at most largoMaximo characters. The same title serves as prompt and error title, and the
// same message as both texts. Example: column 3, rows 2 to 100 gives sqref="C2:C100".
std::string validacionXml(const ValidacionEn& e) {
    using Tipo = LibroNuevo::Validacion::Tipo;
    const LibroNuevo::Validacion& v = e.v;
    std::string tipo, operador, formula;
    switch (v.tipo) {
    case Tipo::Lista:
        tipo = "list";
        formula = escapar(v.lista);
        break;
    case Tipo::Decimal:
    case Tipo::Entero:
        tipo = v.tipo == Tipo::Decimal ? "decimal" : "whole";
        operador = v.minimoIncluido ? "greaterThanOrEqual" : "greaterThan";
        formula = numeroXml(v.minimo);
        break;
    case Tipo::LargoTexto:
        tipo = "textLength";
        operador = "lessThanOrEqual";
        formula = std::to_string(v.largoMaximo);
        break;
    }
    const std::string titulo = escapar(v.titulo.left(kMaximoTituloValidacion));
    const std::string mensaje = escapar(v.mensaje.left(kMaximoMensajeValidacion));
    return "<dataValidation type=\"" + tipo + "\"" +
           (operador.empty() ? "" : " operator=\"" + operador + "\"") +
           " allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\" errorTitle=\"" +
           titulo + "\" error=\"" + mensaje + "\" promptTitle=\"" + titulo + "\" prompt=\"" +
           mensaje + "\" sqref=\"" + ref({e.desde, e.columna}) + ":" + ref({e.hasta, e.columna}) +
           "\"><formula1>" + formula + "</formula1></dataValidation>";
}

// Lays out one worksheet part. The elements follow the order the worksheet schema fixes: views,
// format, cols, sheetData, dataValidations, then pageMargins. Any new element has to be slotted
// into that sequence. primera marks the tab as selected, matching activeTab 0 in the workbook
// part.
std::string hojaXml(const Hoja& h, bool primera) {
    std::string x = kDeclaracion;
    x += "<worksheet xmlns=\"" + std::string(kNsPrincipal) + "\" xmlns:r=\"" + kNsRelaciones +
         "\"><sheetViews><sheetView workbookViewId=\"0\"";
    x += primera ? " tabSelected=\"1\">" : ">";
    // Freezing example: inmovilizar 3 gives ySplit 2 and top-left cell A3, so rows 1 and 2 stay in
    // view; the selection moves to the first cell of the lower pane.
    if (h.inmovilizar > 1) {
        const std::string celda = ref({h.inmovilizar, 1});
        x += "<pane ySplit=\"" + std::to_string(h.inmovilizar - 1) + "\" topLeftCell=\"" + celda +
             "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" "
             "activeCell=\"" +
             celda + "\" sqref=\"" + celda + "\"/>";
    } else {
        x += "<selection activeCell=\"A1\" sqref=\"A1\"/>";
    }
    x += "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!h.columnas.empty()) {
        x += "<cols>";
        // Each recorded column gets min equal to max. The style attribute is left out for Normal,
        // which is cellXfs 0 and already the default.
        for (const auto& [n, c] : h.columnas)
            x += "<col min=\"" + std::to_string(n) + "\" max=\"" + std::to_string(n) +
                 "\" width=\"" + numeroXml(c.ancho) + "\" customWidth=\"1\"" +
                 (c.estilo == LibroNuevo::Estilo::Normal
                      ? std::string()
                      : " style=\"" + std::to_string(int(c.estilo)) + "\"") +
                 "/>";
        x += "</cols>";
    }
    x += "<sheetData>";
    for (const auto& [fila, celdas] : h.filas) {
        x += "<row r=\"" + std::to_string(fila) + "\">";
        for (const auto& [columna, v] : celdas) {
            x += "<c r=\"" + ref({fila, columna}) + "\"";
            // The enum value is the cellXfs index in kEstilos (Encabezado 1, Texto 2 and so on up
            // to Parrafo 6), so the enum and that list must change together. Normal, index 0,
            // needs no attribute.
            if (v.estilo != LibroNuevo::Estilo::Normal)
                x += " s=\"" + std::to_string(int(v.estilo)) + "\"";
            // Text is written as an inline string, so no shared-strings part is needed. Readers
            // drop leading and trailing spaces unless xml:space="preserve" is set, so it is added
            // only then: " x" needs it, "x y" does not.
            if (v.esTexto) {
                const std::string t = escapar(v.texto);
                const bool preservar = !t.empty() && (t.front() == ' ' || t.back() == ' ');
                x += " t=\"inlineStr\"><is><t";
                x += preservar ? " xml:space=\"preserve\">" : ">";
                x += t + "</t></is></c>";
            } else {
                // The number is stored raw; the cell's style alone decides how it is displayed,
                // for example with one decimal for Decimal.
                x += "><v>" + numeroXml(v.numero) + "</v></c>";
            }
        }
        x += "</row>";
    }
    x += "</sheetData>";
    if (!h.validaciones.empty()) {
        // The count attribute must equal the number of children, so it is taken from the same
        // vector that is then looped over.
        x += "<dataValidations count=\"" + std::to_string(h.validaciones.size()) + "\">";
        for (const ValidacionEn& v : h.validaciones)
            x += validacionXml(v);
        x += "</dataValidations>";
    }
    // Fixed default margins close the sheet; page setup is not configurable here.
    x += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
         "footer=\"0.3\"/></worksheet>";
    return x;
}

} // namespace

// Recorded state of the whole workbook. nombres holds each defined name with its formula already
// built, so saving never looks up a sheet name again.
struct LibroNuevo::Impl {
    std::vector<Hoja> hojas;
    std::vector<std::pair<QString, std::string>> nombres; // defined names

    // at throws std::out_of_range for any index that agregarHoja never returned.
    Hoja& hoja(int i) { return hojas.at(std::size_t(i)); }

    // Builds every part of the package as a map from path to text. Sheet i becomes sheet(i+1).xml,
    // with relationship rId(i+1) and sheetId i+1. Each worksheet also needs its Override in the
    // content types, added in the same loop. The styles relationship takes the number after the
    // last sheet, so with two sheets it is rId3 and never collides.
    std::map<std::string, std::string> partes() const {
        std::map<std::string, std::string> p;
        std::string tipos = std::string(kDeclaracion) +
                            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                            "content-types\"><Default Extension=\"rels\" "
                            "ContentType=\"application/vnd.openxmlformats-package.relationships+"
                            "xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                            "<Override PartName=\"/xl/workbook.xml\" "
                            "ContentType=\"application/"
                            "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                            "<Override PartName=\"/xl/styles.xml\" "
                            "ContentType=\"application/"
                            "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
        std::string hojasLibro, relaciones;
        for (std::size_t i = 0; i < hojas.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            const std::string parte = "worksheets/sheet" + n + ".xml";
            tipos += "<Override PartName=\"/xl/" + parte +
                     "\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
            // Sheet names are escaped as attribute text; hidden sheets get state="hidden" but keep
            // their place and number.
            hojasLibro += "<sheet name=\"" + escapar(hojas[i].nombre) + "\" sheetId=\"" + n + "\"" +
                          (hojas[i].oculta ? " state=\"hidden\"" : "") + " r:id=\"rId" + n + "\"/>";
            relaciones += "<Relationship Id=\"rId" + n + "\" Type=\"" + kNsRelaciones +
                          "/worksheet\" Target=\"" + parte + "\"/>";
            p["xl/" + parte] = hojaXml(hojas[i], i == 0);
        }
        relaciones += "<Relationship Id=\"rId" + std::to_string(hojas.size() + 1) + "\" Type=\"" +
                      kNsRelaciones + "/styles\" Target=\"styles.xml\"/>";
        p["[Content_Types].xml"] = tipos + "</Types>";
        p["_rels/.rels"] = std::string(kDeclaracion) + "<Relationships xmlns=\"" + kNsPaquete +
                           "\"><Relationship Id=\"rId1\" Type=\"" + kNsRelaciones +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
        p["xl/_rels/workbook.xml.rels"] = std::string(kDeclaracion) + "<Relationships xmlns=\"" +
                                          kNsPaquete + "\">" + relaciones + "</Relationships>";
        // The definedNames element is written only when at least one name was recorded, in the
        // order nombrarRango was called.
        std::string definidos;
        for (const auto& [nombre, rango] : nombres)
            definidos +=
                "<definedName name=\"" + escapar(nombre) + "\">" + rango + "</definedName>";
        // activeTab 0 opens the first sheet, which hojaXml also marks with tabSelected; the two
        // must agree.
        p["xl/workbook.xml"] =
            std::string(kDeclaracion) + "<workbook xmlns=\"" + kNsPrincipal + "\" xmlns:r=\"" +
            kNsRelaciones +
            "\"><workbookPr/><bookViews><workbookView activeTab=\"0\"/>"
            "</bookViews><sheets>" +
            hojasLibro + "</sheets>" +
            (definidos.empty() ? "" : "<definedNames>" + definidos + "</definedNames>") +
            "</workbook>";
        p["xl/styles.xml"] = std::string(kDeclaracion) + "<styleSheet xmlns=\"" + kNsPrincipal +
                             "\">" + kEstilos + "</styleSheet>";
        return p;
    }
};

LibroNuevo::LibroNuevo() : d(std::make_unique<Impl>()) {}
LibroNuevo::~LibroNuevo() = default;
LibroNuevo::LibroNuevo(LibroNuevo&&) noexcept = default;
LibroNuevo& LibroNuevo::operator=(LibroNuevo&&) noexcept = default;

// Returns the new sheet's index, which every other call takes as its handle. No call removes
// sheets, so indexes stay valid; names are not checked for duplicates here.
int LibroNuevo::agregarHoja(const QString& nombre, bool oculta) {
    d->hojas.push_back({nombre, oculta, 0, {}, {}, {}});
    return int(d->hojas.size()) - 1;
}

void LibroNuevo::columna(int hoja, int columna, double ancho, Estilo estilo) {
    d->hoja(hoja).columnas[columna] = {ancho, estilo};
}

void LibroNuevo::texto(int hoja, Celda c, const QString& valor, Estilo estilo) {
    // Replaces whatever the cell held, value and style alike.
    d->hoja(hoja).filas[c.fila][c.columna] = {true, valor, 0, estilo};
}

void LibroNuevo::numero(int hoja, Celda c, double valor, Estilo estilo) {
    d->hoja(hoja).filas[c.fila][c.columna] = {false, {}, valor, estilo};
}

// Only values above 1 freeze anything; the layout is done in hojaXml.
void LibroNuevo::inmovilizarHasta(int hoja, int fila) {
    d->hoja(hoja).inmovilizar = fila;
}

// Builds the formula text at once from the sheet's current name. Sheet Listas with A1 to A5 gives
// 'Listas'!$A$1:$A$5, without a leading '='.
void LibroNuevo::nombrarRango(const QString& nombre, int hoja, Celda desde, Celda hasta) {
    d->nombres.push_back({nombre, nombreEnFormula(d->hoja(hoja).nombre) + "!" + refAbsoluta(desde) +
                                      ":" + refAbsoluta(hasta)});
}

void LibroNuevo::validar(int hoja, int columna, int desde, int hasta, const Validacion& v) {
    d->hoja(hoja).validaciones.push_back({columna, desde, hasta, v});
}

// Packs the parts into a zip archive held in memory and returns its bytes. An empty array means
// failure, and guardarComo relies on that.
QByteArray LibroNuevo::contenido() const {
    const std::map<std::string, std::string> partes = d->partes();
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source serves as the archive's memory, and ZIP_TRUNCATE starts a new archive
    // in it.
    zip_source_t* memoria = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = memoria ? zip_open_from_source(memoria, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
        // When opening fails, the archive has not taken over the source, so it is freed here.
        if (memoria)
            zip_source_free(memoria);
        return {};
    }
    // An extra reference keeps the memory source alive after zip_close releases the archive's
    // reference, so the finished bytes can still be read back from it.
    zip_source_keep(memoria);
    // The content types part comes first, as readers that sniff the package expect.
    std::vector<const std::pair<const std::string, std::string>*> orden;
    for (const auto& p : partes)
        if (p.first == "[Content_Types].xml")
            orden.insert(orden.begin(), &p);
        else
            orden.push_back(&p);
    bool ok = true;
    for (const auto* p : orden) {
        // With freep 0, libzip reads the part text straight from partes without copying or freeing
        // it. That is why partes must stay alive until zip_close below, where the data is actually
        // read.
        zip_source_t* s = zip_source_buffer(zip, p->second.data(), p->second.size(), 0);
        const zip_int64_t i = s ? zip_file_add(zip, p->first.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0) {
            // zip_file_add takes over a source only when it succeeds, so a rejected source is
            // freed here and the loop stops.
            if (s)
                zip_source_free(s);
            ok = false;
            break;
        }
        // Deflate at level 6 plus the fixed DOS time kFechaDos make equal input give
        // byte-identical archives.
        zip_set_file_compression(zip, zip_uint64_t(i), ZIP_CM_DEFLATE, 6);
        zip_file_set_dostime(zip, zip_uint64_t(i), 0, kFechaDos, 0);
    }
    // zip_close writes the archive into memoria. On failure the archive is discarded and the extra
    // reference from zip_source_keep is dropped.
    if (!ok || zip_close(zip) != 0) {
        zip_discard(zip);
        zip_source_free(memoria);
        return {};
    }
    QByteArray bytes;
    zip_stat_t st;
    // The whole archive is read in one call; a short read leaves an empty array, which is reported
    // as failure.
    if (zip_source_stat(memoria, &st) == 0 && zip_source_open(memoria) == 0) {
        bytes.resize(qsizetype(st.size));
        if (zip_source_read(memoria, bytes.data(), st.size) != zip_int64_t(st.size))
            bytes.clear();
        zip_source_close(memoria);
    }
    // Drops the reference taken by zip_source_keep, releasing the buffer once the bytes are copied
    // out.
    zip_source_free(memoria);
    return bytes;
}

bool LibroNuevo::guardarComo(const platform::SalidaPermitida& salida, QString* error) const {
    const QByteArray bytes = contenido();
    // An empty result is the only failure contenido reports, so the message blames memory. The
    // destination path is shown with native separators.
    if (bytes.isEmpty()) {
        *error = QStringLiteral("No se pudo escribir «%1»: no se pudo armar el libro (memoria "
                                "insuficiente).")
                     .arg(QDir::toNativeSeparators(salida.ruta()));
        return false;
    }
    // Any failure while writing the file is reported by escribirArchivo through the same error
    // string.
    return platform::escribirArchivo(salida, bytes, error);
}

} // namespace formatos
