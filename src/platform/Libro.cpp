/*
 * Fills one worksheet of an .xlsx template and saves the result as a new workbook. Impl::abrir
 * opens the template with libzip and follows the package and workbook relationships to the chosen
 * sheet, the shared strings and the styles. It parses each of them with pugixml into a document
 * that stays in memory, indexes the sheet's rows by number and gives every row and cell an
 * explicit reference. Cell writers edit those documents through a row and column cursor, and the
 * style helpers derive new cell formats on demand. guardar serializes only the parts that changed
 * and copies every other entry from the template archive, which stays open until then; Libro's
 * public methods forward to Impl.
 */
#include "platform/Libro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Namespace of relationship ids; idRelacion looks for whichever prefix is bound to it instead of
// assuming "r:".
constexpr const char* kNsRelaciones =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Default namespace of Strict Open XML workbooks, which abrir rejects.
constexpr const char* kNsEstricto = "http://purl.oclc.org/ooxml/spreadsheetml/main";
// parse_ws_pcdata_single keeps a whitespace-only text that is an element's single child, so a <t>
// holding " " keeps its space. parse_declaration keeps the <?xml?> line so that it is written back
// on save.
constexpr unsigned kOpcionesLectura =
    pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_declaration;
// Upper bound of 512 MiB on any part that leerParte inflates into memory.
constexpr zip_uint64_t kTamanoMaximoParte = 512u * 1024u * 1024u;
// Largest number of UTF-16 units a cell holds; textoCelda cuts longer text here.
constexpr int kMaximoTexto = 32767;
// Level 3 packs a big sheet about as well as 6 in half the time.
constexpr int kNivelCompresion = 3;

// Element order inside <worksheet>, <workbook> and <styleSheet>; a child out of place makes
// Excel offer a repair.
// clang-format off
const std::vector<std::string_view> kOrdenHoja = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState",
    "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting",
    "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter",
    "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags",
    "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects",
    "controls", "webPublishItems", "tableParts", "extLst"};
// Order of <workbook> children, used when calcPr or bookViews must be created.
const std::vector<std::string_view> kOrdenLibro = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
    "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
    "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
    "fileRecoveryPr", "webPublishObjects", "extLst"};
// Order of <styleSheet> children, used when fonts, borders or cellXfs must be created.
const std::vector<std::string_view> kOrdenEstilos = {
    "numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
    "tableStyles", "colors", "extLst"};
// clang-format on

const char* nombreLocal(const char* nombre) {
    // The name after the namespace prefix: "x:row" gives "row", and a name with no colon is
    // returned as it is.
    const char* p = std::strchr(nombre, ':');
    return p ? p + 1 : nombre;
}

// Matches elements by local name, so prefixed and unprefixed documents are handled alike; text
// nodes and comments never match.
bool es(const pugi::xml_node& n, const char* local) {
    return n.type() == pugi::node_element && std::strcmp(nombreLocal(n.name()), local) == 0;
}

// First direct child with that local name, or a null node. pugixml calls on a null node return
// empty results, so callers chain on the result without checking it.
pugi::xml_node hijo(const pugi::xml_node& padre, const char* local) {
    for (pugi::xml_node c = padre.first_child(); c; c = c.next_sibling())
        if (es(c, local))
            return c;
    return {};
}

// The prefix with its colon ("x:worksheet" gives "x:"), or empty. Elements created with it land in
// the same namespace as their siblings.
std::string prefijoDe(const pugi::xml_node& n) {
    const char* nombre = n.name();
    const char* p = std::strchr(nombre, ':');
    return p ? std::string(nombre, p + 1) : std::string();
}

// Relationship types are matched by their last segment, e.g. any type URI ending in "/worksheet".
bool terminaEn(std::string_view s, std::string_view fin) {
    return s.size() >= fin.size() && s.substr(s.size() - fin.size()) == fin;
}

// Position of a name in a schema order, or -1 when the list does not hold it.
int rango(const std::vector<std::string_view>& orden, const char* local) {
    for (size_t i = 0; i < orden.size(); ++i)
        if (orden[i] == local)
            return int(i);
    return -1;
}

// Inserts a new child where the schema's sequence puts it.
pugi::xml_node insertarEnOrden(pugi::xml_node padre, const std::string& nombre,
                               const std::vector<std::string_view>& orden) {
    // The new element goes before the first element child ranked after it. For example,
    // "dimension" (rank 1) goes before an existing "sheetViews" (rank 2). Children missing from
    // the list rank -1 and never stop the search; when nothing ranks later, the element is
    // appended.
    const int mio = rango(orden, nombreLocal(nombre.c_str()));
    for (pugi::xml_node c = padre.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (rango(orden, nombreLocal(c.name())) > mio)
            return padre.insert_child_before(nombre.c_str(), c);
    }
    return padre.append_child(nombre.c_str());
}

// Overwrites an existing attribute in place, so its position among the attributes is kept;
// otherwise appends it.
void fijarAtributo(pugi::xml_node n, const char* nombre, const char* valor) {
    pugi::xml_attribute a = n.attribute(nombre);
    if (!a)
        a = n.append_attribute(nombre);
    a.set_value(valor);
}

// Collects pugixml's output into a std::string instead of a stream.
struct EscritorTexto final : pugi::xml_writer {
    std::string& destino;
    explicit EscritorTexto(std::string& d) : destino(d) {}
    void write(const void* datos, size_t n) override {
        destino.append(static_cast<const char*>(datos), n);
    }
};

// format_raw writes no indentation or line breaks, so whitespace inside texts stays exactly as
// read; `reserva` only preallocates.
std::string serializar(const pugi::xml_document& doc, size_t reserva = 0) {
    std::string s;
    s.reserve(reserva);
    EscritorTexto w(s);
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return s;
}

// The raw text of one element. It serves as the key that recognises identical fonts and borders.
std::string serializarNodo(const pugi::xml_node& n) {
    std::string s;
    EscritorTexto w(s);
    n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return s;
}

// Reads the letters of a reference as base 26 with A=1, ignoring case, and stops at the first
// digit. "AB12" gives 1*26+2 = 28; a reference without letters gives 0.
int columnaDe(const char* ref) {
    int c = 0;
    while ((*ref >= 'A' && *ref <= 'Z') || (*ref >= 'a' && *ref <= 'z')) {
        c = c * 26 + ((*ref & ~0x20) - 'A' + 1);
        ++ref;
    }
    return c;
}

// "B15" into buf; returns its length.
int escribirReferencia(char* buf, int fila, int columna) {
    // Four letters are more than column 16384 ("XFD") needs.
    char letras[4];
    int n = 0;
    // Bijective base 26, least significant letter first. For 28: (27%26)=1 gives 'B', then
    // (27/26)=1 gives 'A'; the reversal below yields "AB".
    while (columna > 0 && n < 4) {
        const int r = (columna - 1) % 26;
        letras[n++] = char('A' + r);
        columna = (columna - 1) / 26;
    }
    int k = 0;
    while (n > 0)
        buf[k++] = letras[--n];
    // The caller's buffer must hold the letters, the digits and the NUL; every caller passes 24
    // bytes.
    const auto res = std::to_chars(buf + k, buf + k + 12, fila);
    *res.ptr = '\0';
    return int(res.ptr - buf);
}

// Resolves a relationship target against the folder of the part that owns it.
std::string resolverDestino(const std::string& carpeta, std::string destino) {
    // A leading '/' means the package root; any other target is relative to `carpeta`. Empty and
    // "." segments are dropped and ".." removes the previous one, never going above the root.
    // "xl/" + "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and "xl/" +
    // "../docProps/app.xml" gives "docProps/app.xml".
    std::string ruta =
        !destino.empty() && destino[0] == '/' ? destino.substr(1) : carpeta + destino;
    std::vector<std::string> partes;
    size_t ini = 0;
    // `<=` makes the segment after the last slash count as well; find's npos is clamped to the end
    // of the string.
    while (ini <= ruta.size()) {
        const size_t fin = std::min(ruta.find('/', ini), ruta.size());
        const std::string p = ruta.substr(ini, fin - ini);
        if (p == "..") {
            if (!partes.empty())
                partes.pop_back();
        } else if (!p.empty() && p != ".") {
            partes.push_back(p);
        }
        ini = fin + 1;
    }
    std::string r;
    for (const std::string& p : partes)
        r += (r.empty() ? "" : "/") + p;
    return r;
}

// Folder with its trailing slash: "xl/workbook.xml" gives "xl/", and a part at the root gives "".
std::string carpetaDe(const std::string& parte) {
    const size_t i = parte.rfind('/');
    return i == std::string::npos ? std::string() : parte.substr(0, i + 1);
}

// Relationships of a part live in a sibling "_rels" folder: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels" and "a.xml" gives "_rels/a.xml.rels".
std::string relacionesDe(const std::string& parte) {
    const size_t i = parte.rfind('/');
    return i == std::string::npos
               ? "_rels/" + parte + ".rels"
               : parte.substr(0, i + 1) + "_rels/" + parte.substr(i + 1) + ".rels";
}

bool esHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// True when the seven characters at i are '_', 'x', four hex digits and '_'. Non-ASCII characters
// are mapped to 0 so that they fail esHex.
bool esEscape(const QString& s, qsizetype i) {
    if (i + 7 > s.size() || s[i] != u'_' || s[i + 1] != u'x' || s[i + 6] != u'_')
        return false;
    for (int k = 2; k < 6; ++k)
        if (!esHex(char(s[i + k].unicode() < 128 ? s[i + k].unicode() : 0)))
            return false;
    return true;
}

// Undoes the spreadsheet's _xHHHH_ escapes of characters XML cannot hold.
QString decodificarEscapes(const QString& s) {
    // Fast path: text without "_x" has no escapes and is returned unchanged.
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (esEscape(s, i)) {
            // Skipping six here plus the loop's increment consumes all seven characters, so
            // "_x0009_" becomes one character.
            r.append(QChar(char16_t(s.mid(i + 2, 4).toUShort(nullptr, 16))));
            i += 6;
        } else {
            r.append(s[i]);
        }
    }
    return r;
}

// Text fit for a cell: line ends as LF, no other control characters (XML 1.0 cannot hold them),
// at most 32 767 UTF-16 units cut on a character boundary, literal _xHHHH_ protected.
std::string textoCelda(const QString& entrada) {
    // CR LF collapses to LF (the CR is skipped when LF follows) and a lone CR becomes LF. Tab and
    // LF are kept; other C0 controls, U+FFFE and U+FFFF are dropped.
    QString t;
    t.reserve(entrada.size());
    for (qsizetype i = 0; i < entrada.size(); ++i) {
        const char16_t ch = entrada[i].unicode();
        if (ch == u'\r') {
            if (i + 1 < entrada.size() && entrada[i + 1] == u'\n')
                continue;
            t.append(u'\n');
        } else if ((ch < 0x20 && ch != u'\t' && ch != u'\n') || ch == 0xFFFE || ch == 0xFFFF) {
            continue;
        } else {
            t.append(QChar(ch));
        }
    }
    if (t.size() > kMaximoTexto) {
        qsizetype corte = kMaximoTexto;
        // Cutting after a high surrogate would split a pair, so the cut moves back one unit and
        // leaves 32 766 units.
        if (t[corte - 1].isHighSurrogate())
            --corte;
        t.truncate(corte);
    }
    // Each literal _xHHHH_ gets "_x005F" written before it, so the escape a reader decodes is that
    // prefix and the original characters follow as text. decodificarEscapes reads such a value
    // back the same way.
    if (t.contains(QLatin1String("_x"))) {
        QString e;
        e.reserve(t.size() + 8);
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (esEscape(t, i))
                e.append(QLatin1String("_x005F"));
            e.append(t[i]);
        }
        t = e;
    }
    return t.toStdString();
}

// Only whitespace at either end needs xml:space="preserve" for readers to keep it; an empty string
// needs nothing.
bool necesitaPreservar(const std::string& s) {
    if (s.empty())
        return false;
    const auto blanco = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    return blanco(s.front()) || blanco(s.back());
}

// Turns libzip error codes into the Spanish cause shown to the user; any other code keeps its
// number in the message.
QString mensajeZip(int codigo) {
    switch (codigo) {
    case ZIP_ER_OPEN:
    case ZIP_ER_TMPOPEN:
        return QStringLiteral("no se pudo crear el archivo en esa carpeta");
    case ZIP_ER_RENAME:
        return QStringLiteral("no se pudo dar su nombre final al archivo");
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
        return QStringLiteral("falló la escritura en el disco");
    case ZIP_ER_MEMORY:
        return QStringLiteral("memoria insuficiente");
    default:
        return QStringLiteral("error interno del compresor (código %1)").arg(codigo);
    }
}

// Key of a derived style: the original cell format and what was added to it.
constexpr unsigned kOpNegrita = 1u << 8;
// Cell format in the high 32 bits and the operation in the low ones: format 3 made bold gives
// (3<<32)|256. derivados uses this key so that repeating a request on one format reuses the format
// derived the first time.
inline std::uint64_t claveEstilo(int xf, unsigned op) {
    return (std::uint64_t(unsigned(xf)) << 32) | op;
}

} // namespace

// Empty for an invalid cell; row 15, column 2 gives "B15".
QString referencia(Celda c) {
    if (!c.valida())
        return {};
    char buf[24];
    escribirReferencia(buf, c.fila, c.columna);
    return QString::fromLatin1(buf);
}

// State of one opened template. Every node handle kept here (rows, styles, shared strings, cursor)
// points into the pugi documents this struct owns, so those handles are only valid while the same
// Impl lives.
struct Libro::Impl {
    // Template archive, kept open until saved: unchanged parts are copied from it.
    zip_t* zip = nullptr;
    QString ruta;
    QString error;

    // Part names inside the archive as resolved by resolverDestino. parteCadenas and parteCalc
    // stay empty when the workbook has no such part.
    std::string parteLibro, parteRelsLibro, parteHoja, parteEstilos, parteCadenas, parteCalc;
    // Every worksheet other than the target; prepararLibro rewrites one of them only when
    // something in it changes.
    std::vector<std::string> otrasHojas;
    // Zero-based position of the target among the workbook's <sheet> elements; it is written as
    // activeTab.
    int indiceHoja = 0;

    pugi::xml_document libro, relsLibro, hoja, estilos, cadenas;
    // Makes leerEstilos parse the styles part only once.
    bool estilosLeidos = false;

    // Names with the worksheet's namespace prefix (usually none).
    std::string nFila, nC, nV, nF, nIs, nT, nR;
    pugi::xml_node datos; // <sheetData>
    // Row number to <row>. Both the map and sheetData are ordered by number, which lets fila()
    // find where a new row goes.
    std::map<int, pugi::xml_node> filas;
    std::vector<int> estiloColumna; // column -> style index, -1 when the column has none
    // The <si> items of the shared strings in index order, for cells of type "s".
    std::vector<pugi::xml_node> itemsCadenas;
    // Cursor of celda(): the last row and cell found or created. cursorFila 0 means no row yet,
    // since valid cells start at row 1.
    int cursorFila = 0;
    pugi::xml_node cursorNodoFila, cursorCelda;
    int cursorColumna = 0;

    // cellXfs, fonts and borders entries by index, in the order their ids refer to them.
    std::vector<pugi::xml_node> xfs, fuentes, lineas;
    pugi::xml_node nodoXfs, nodoFuentes, nodoLineas;
    // Serialized text to index, so that a derived font or border identical to an existing one is
    // not added twice.
    std::unordered_map<std::string, int> lineaPorTexto, fuentePorTexto;
    // (format, operation) to derived format, filled by conBordes and enNegrita.
    std::unordered_map<std::uint64_t, int> derivados;
    // The styles part is rewritten on save only when this is set.
    bool estilosModificados = false;

    // Set when a formula is written or found; it makes the workbook ask for a full recalculation
    // on load.
    bool hayFormulas = false;
    // Set by seleccionar; it makes prepararLibro point the workbook at this sheet and deselect the
    // other sheets.
    bool activarHoja = false;

    // The template is only read, so it is closed with zip_discard, which writes nothing back.
    ~Impl() {
        if (zip)
            zip_discard(zip);
    }

    // Returns false so that callers can write `return fallar(...)`.
    bool fallar(const QString& causa) {
        error = causa;
        return false;
    }

    QString nombreRuta() const { return QDir::toNativeSeparators(ruta); }

    // Wording for a template whose package structure or XML is wrong, as opposed to one that
    // cannot be read.
    bool danada(const QString& detalle) {
        return fallar(
            QStringLiteral("La plantilla %1 está dañada: %2.").arg(nombreRuta(), detalle));
    }

    // Looks the name up ignoring case. Fails when the entry is missing, its size or index is
    // unknown, it exceeds kTamanoMaximoParte, or fewer bytes arrive than announced.
    bool leerParte(const std::string& nombre, std::string& salida) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip, nombre.c_str(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            !(st.valid & ZIP_STAT_INDEX) || st.size > kTamanoMaximoParte)
            return false;
        zip_file_t* f = zip_fopen_index(zip, st.index, 0);
        if (!f)
            return false;
        salida.resize(st.size);
        const zip_int64_t leidos = zip_fread(f, salida.data(), st.size);
        zip_fclose(f);
        return leidos == zip_int64_t(st.size);
    }

    // Reads and parses one part; any failure is reported as a damaged template naming that part.
    bool cargar(const std::string& nombre, pugi::xml_document& doc) {
        std::string datosParte;
        if (!leerParte(nombre, datosParte))
            return danada(QStringLiteral("falta la parte %1 o no se puede leer")
                              .arg(QString::fromStdString(nombre)));
        if (!doc.load_buffer(datosParte.data(), datosParte.size(), kOpcionesLectura,
                             pugi::encoding_utf8))
            return danada(
                QStringLiteral("la parte %1 no es XML válido").arg(QString::fromStdString(nombre)));
        return true;
    }

    // Follows the chain package relationships → workbook → workbook relationships → target sheet,
    // shared strings and styles. Each step returns false with `error` set when it fails, and the
    // archive handle stays in `zip` for guardar.
    bool abrir(const QString& plantilla, const QString& nombreHoja) {
        ruta = plantilla;
        if (!QFileInfo(plantilla).isFile())
            return fallar(QStringLiteral("No se encontró la plantilla %1.").arg(nombreRuta()));
        int codigo = 0;
        // Read-only; the handle stays open because guardar copies unchanged entries from it.
        zip = zip_open(QFile::encodeName(plantilla).constData(), ZIP_RDONLY, &codigo);
        if (!zip) {
            // ZIP_ER_OPEN and ZIP_ER_READ mean the file could not be opened or read; any other
            // error means it is not a zip archive the library accepts.
            if (codigo == ZIP_ER_OPEN || codigo == ZIP_ER_READ)
                return fallar(QStringLiteral("No se pudo leer la plantilla %1.").arg(nombreRuta()));
            return danada(QStringLiteral("no es un libro de Excel (.xlsx)"));
        }

        pugi::xml_document rels;
        if (!cargar("_rels/.rels", rels))
            return false;
        // If several officeDocument relationships exist, the last one wins.
        for (pugi::xml_node r : rels.document_element().children())
            if (es(r, "Relationship") && terminaEn(r.attribute("Type").value(), "/officeDocument"))
                parteLibro = resolverDestino("", r.attribute("Target").value());
        if (parteLibro.empty())
            return danada(QStringLiteral("no indica dónde está el libro"));
        if (!cargar(parteLibro, libro))
            return false;
        // Only the default namespace of the workbook root is checked.
        if (std::strcmp(libro.document_element().attribute("xmlns").value(), kNsEstricto) == 0)
            return danada(QStringLiteral("usa el formato Strict Open XML, que no se admite"));
        parteRelsLibro = relacionesDe(parteLibro);
        if (!cargar(parteRelsLibro, relsLibro))
            return false;

        std::string idHoja;
        pugi::xml_node hojas = hijo(libro.document_element(), "sheets");
        int indice = 0;
        // Sheet names are compared ignoring case; the index counts only the <sheet> elements
        // before the match.
        for (pugi::xml_node h = hojas.first_child(); h; h = h.next_sibling()) {
            if (!es(h, "sheet"))
                continue;
            if (QString::fromUtf8(h.attribute("name").value())
                    .compare(nombreHoja, Qt::CaseInsensitive) == 0) {
                idHoja = idRelacion(h);
                indiceHoja = indice;
                break;
            }
            ++indice;
        }
        if (idHoja.empty())
            return fallar(QStringLiteral("La plantilla %1 no tiene una hoja llamada «%2».")
                              .arg(nombreRuta(), nombreHoja));

        const std::string carpeta = carpetaDe(parteLibro);
        // External targets are not inside the package and are skipped. If a type appears more than
        // once, the last styles, sharedStrings or calcChain relationship wins.
        for (pugi::xml_node r : relsLibro.document_element().children()) {
            if (!es(r, "Relationship") ||
                std::strcmp(r.attribute("TargetMode").value(), "External") == 0)
                continue;
            const std::string tipo = r.attribute("Type").value();
            const std::string destino = resolverDestino(carpeta, r.attribute("Target").value());
            if (terminaEn(tipo, "/worksheet")) {
                if (idHoja == r.attribute("Id").value())
                    parteHoja = destino;
                else
                    otrasHojas.push_back(destino);
            } else if (terminaEn(tipo, "/styles")) {
                parteEstilos = destino;
            } else if (terminaEn(tipo, "/sharedStrings")) {
                parteCadenas = destino;
            } else if (terminaEn(tipo, "/calcChain")) {
                parteCalc = destino;
            }
        }
        if (parteHoja.empty())
            return danada(QStringLiteral("la hoja «%1» no tiene contenido").arg(nombreHoja));
        if (!cargar(parteHoja, hoja))
            return false;
        if (!parteCadenas.empty()) {
            if (!cargar(parteCadenas, cadenas))
                return false;
            for (pugi::xml_node si : cadenas.document_element().children())
                if (es(si, "si"))
                    itemsCadenas.push_back(si);
        }
        // Read now, so that a template whose borders or bold could not be drawn fails here
        // instead of giving a workbook without them.
        if (parteEstilos.empty())
            return danada(QStringLiteral("falta la parte de estilos"));
        // prepararHoja runs only when the styles could be read.
        return leerEstilos() && prepararHoja();
    }

    // The r:id of a <sheet>, whatever prefix the relationships namespace has there.
    static std::string idRelacion(const pugi::xml_node& hojaLibro) {
        // Walks from the <sheet> up through its ancestors. For each xmlns:prefix bound to the
        // relationships namespace it tries "prefix:id" on the sheet, so with xmlns:r it reads
        // "r:id"; the nearest declaration is tried first.
        for (pugi::xml_node n = hojaLibro; n; n = n.parent()) {
            for (pugi::xml_attribute a : n.attributes()) {
                const std::string_view nombre = a.name();
                if (nombre.substr(0, 6) == "xmlns:" && std::strcmp(a.value(), kNsRelaciones) == 0) {
                    const std::string id = std::string(nombre.substr(6)) + ":id";
                    if (pugi::xml_attribute ida = hojaLibro.attribute(id.c_str()))
                        return ida.value();
                }
            }
        }
        return {};
    }

    bool prepararHoja() {
        pugi::xml_node raiz = hoja.document_element();
        if (!es(raiz, "worksheet"))
            return danada(QStringLiteral("la hoja no es una hoja de cálculo"));
        // New rows, cells and values are built with the worksheet root's prefix so they belong to
        // its namespace.
        const std::string p = prefijoDe(raiz);
        nFila = p + "row";
        nC = p + "c";
        nV = p + "v";
        nF = p + "f";
        nIs = p + "is";
        nT = p + "t";
        nR = p + "r";
        // A sheet without <sheetData> gets one in its schema place, so fila() always has a parent
        // for rows.
        datos = hijo(raiz, "sheetData");
        if (!datos)
            datos = insertarEnOrden(raiz, p + "sheetData", kOrdenHoja);

        // Rows and cells may leave out their reference ("the next one"); name them all so
        // that cells can be found and inserted in order.
        int filaAnterior = 0;
        for (pugi::xml_node f = datos.first_child(); f; f = f.next_sibling()) {
            if (!es(f, "row"))
                continue;
            pugi::xml_attribute r = f.attribute("r");
            // A row without r follows the previous one: rows r="3" and then an unnamed one give 3
            // and 4.
            const int n = r ? r.as_int() : filaAnterior + 1;
            if (!r)
                f.append_attribute("r").set_value(n);
            filas[n] = f;
            filaAnterior = n;
            int colAnterior = 0;
            for (pugi::xml_node c = f.first_child(); c; c = c.next_sibling()) {
                if (!es(c, "c"))
                    continue;
                pugi::xml_attribute rc = c.attribute("r");
                // A cell without r takes the previous column plus one, counted from 0 at the start
                // of each row.
                int col = rc ? columnaDe(rc.value()) : colAnterior + 1;
                if (!rc) {
                    char buf[24];
                    escribirReferencia(buf, n, col);
                    // Prepended so that r is the cell's first attribute, where it is usually
                    // found.
                    c.prepend_attribute("r").set_value(buf);
                }
                colAnterior = col;
            }
        }

        pugi::xml_node cols = hijo(raiz, "cols");
        for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
            if (!es(c, "col") || !c.attribute("style"))
                continue;
            // Column ranges are clamped to 1..16384 and the style index is spread over min..max; a
            // later <col> overrides an earlier one on the same columns.
            const int desde = std::max(1, c.attribute("min").as_int());
            const int hasta = std::min(16384, c.attribute("max").as_int());
            if (hasta >= int(estiloColumna.size()))
                estiloColumna.resize(size_t(hasta) + 1, -1);
            for (int k = desde; k <= hasta; ++k)
                estiloColumna[size_t(k)] = c.attribute("style").as_int();
        }
        return true;
    }

    // ---- cells ----

    pugi::xml_node fila(int n, bool crear) {
        // lower_bound gives either the row itself or the next higher one, before which a new row
        // is inserted; with `crear` false a missing row yields a null node.
        auto it = filas.lower_bound(n);
        if (it != filas.end() && it->first == n)
            return it->second;
        if (!crear)
            return {};
        pugi::xml_node nueva = it == filas.end()
                                   ? datos.append_child(nFila.c_str())
                                   : datos.insert_child_before(nFila.c_str(), it->second);
        nueva.append_attribute("r").set_value(n);
        // The hint is the position already found, keeping the map and sheetData in the same order.
        filas.emplace_hint(it, n, nueva);
        return nueva;
    }

    // A new cell takes the row's s when the row has customFormat="1", else its column's style,
    // else 0 (no s attribute).
    int estiloNuevaCelda(const pugi::xml_node& f, int columna) const {
        if (f.attribute("customFormat").as_bool())
            return f.attribute("s").as_int();
        if (columna < int(estiloColumna.size()) && estiloColumna[size_t(columna)] >= 0)
            return estiloColumna[size_t(columna)];
        return 0;
    }

    // Matches the exact prefixed name first and falls back to the local name for cells with
    // another prefix.
    bool esCelda(const pugi::xml_node& n) const {
        return n.type() == pugi::node_element &&
               (std::strcmp(n.name(), nC.c_str()) == 0 || es(n, "c"));
    }

    // Finds the cell at `ref`, or creates it in column order when `crear` is set. On the cursor's
    // row, a repeated column returns at once, a later column scans on from the cursor, and an
    // earlier one rescans the row. Writing A5, B5 and C5 therefore looks at each cell only once; a
    // different row resets the cursor.
    pugi::xml_node celda(Celda ref, bool crear) {
        if (!ref.valida())
            return {};
        // Filling goes row by row, column by column: go on from the last cell found.
        pugi::xml_node f;
        pugi::xml_node desde;
        if (ref.fila == cursorFila) {
            f = cursorNodoFila;
            if (cursorCelda && cursorColumna == ref.columna)
                return cursorCelda;
            desde = cursorCelda && cursorColumna < ref.columna ? cursorCelda.next_sibling()
                                                               : f.first_child();
        } else {
            f = fila(ref.fila, crear);
            if (!f)
                return {};
            cursorFila = ref.fila;
            cursorNodoFila = f;
            cursorCelda = {};
            cursorColumna = 0;
            desde = f.first_child();
        }
        pugi::xml_node antes;
        for (pugi::xml_node c = desde; c; c = c.next_sibling()) {
            if (!esCelda(c))
                continue;
            // Cells are kept sorted by column, so the first greater column marks the insertion
            // point and ends the search.
            const int col = columnaDe(c.attribute("r").value());
            if (col == ref.columna) {
                cursorCelda = c;
                cursorColumna = col;
                return c;
            }
            if (col > ref.columna) {
                antes = c;
                break;
            }
        }
        if (!crear)
            return {};
        f.remove_attribute("spans"); // a hint that a new cell may contradict
        pugi::xml_node c =
            antes ? f.insert_child_before(nC.c_str(), antes) : f.append_child(nC.c_str());
        char buf[24];
        escribirReferencia(buf, ref.fila, ref.columna);
        c.append_attribute("r").set_value(buf);
        // A style of 0 is the default and is left out.
        if (const int s = estiloNuevaCelda(f, ref.columna))
            c.append_attribute("s").set_value(s);
        cursorCelda = c;
        cursorColumna = ref.columna;
        return c;
    }

    // Read-only wrapper; with `crear` false nothing is inserted, though the cursor may move.
    const pugi::xml_node celdaExistente(Celda ref) const {
        return const_cast<Impl*>(this)->celda(ref, false);
    }

    // Removes value, formula and inline string along with the type and metadata attributes; r and
    // the style s stay, so a rewritten cell keeps its format.
    static void limpiar(pugi::xml_node c) {
        for (pugi::xml_node h = c.first_child(); h;) {
            pugi::xml_node sig = h.next_sibling();
            if (es(h, "v") || es(h, "f") || es(h, "is"))
                c.remove_child(h);
            h = sig;
        }
        c.remove_attribute("t");
        c.remove_attribute("cm");
        c.remove_attribute("vm");
    }

    // NaN and infinities cannot be stored as numbers, so the cell is emptied instead. to_chars
    // writes the shortest text that reads back as the same double: 0.1 gives "0.1".
    void numero(Celda ref, double v) {
        if (!std::isfinite(v)) {
            vaciar(ref);
            return;
        }
        pugi::xml_node c = celda(ref, true);
        if (!c)
            return;
        limpiar(c);
        char buf[40];
        const auto res = std::to_chars(buf, buf + sizeof buf - 1, v);
        *res.ptr = '\0';
        c.append_child(nV.c_str()).text().set(buf);
    }

    void logico(Celda ref, bool v) {
        pugi::xml_node c = celda(ref, true);
        if (!c)
            return;
        limpiar(c);
        // Boolean cells hold "1" or "0" with type "b".
        c.append_attribute("t").set_value("b");
        c.append_child(nV.c_str()).text().set(v ? "1" : "0");
    }

    void texto(Celda ref, const QString& t) {
        pugi::xml_node c = celda(ref, true);
        if (!c)
            return;
        limpiar(c);
        // Text is written inline; nothing in this code adds entries to the shared strings part.
        c.append_attribute("t").set_value("inlineStr");
        pugi::xml_node tn = c.append_child(nIs.c_str()).append_child(nT.c_str());
        const std::string s = textoCelda(t);
        if (necesitaPreservar(s))
            tn.append_attribute("xml:space").set_value("preserve");
        tn.text().set(s.c_str());
    }

    void vaciar(Celda ref) {
        if (pugi::xml_node c = celda(ref, false))
            limpiar(c);
    }

    // The <si> or <is> that holds a string cell's text.
    pugi::xml_node contenedorTexto(const pugi::xml_node& c) const {
        const char* t = c.attribute("t").value();
        if (std::strcmp(t, "s") == 0) {
            const int i = hijo(c, "v").text().as_int(-1);
            return i >= 0 && i < int(itemsCadenas.size()) ? itemsCadenas[size_t(i)]
                                                          : pugi::xml_node();
        }
        if (std::strcmp(t, "inlineStr") == 0)
            return hijo(c, "is");
        return {};
    }

    // Joins the plain <t> children and the <t> of each run <r>, in document order.
    static std::string textoDe(const pugi::xml_node& contenedor) {
        std::string s;
        for (pugi::xml_node h = contenedor.first_child(); h; h = h.next_sibling()) {
            if (es(h, "t"))
                s += h.text().get();
            else if (es(h, "r"))
                s += hijo(h, "t").text().get();
            // phonetic runs (rPh) are reading aids, not part of the text
        }
        return s;
    }

    // String cells give their joined text. Other cells give their raw <v>: a number as stored,
    // "1"/"0" for booleans, or a formula's cached result. A shared string with a bad index gives
    // an empty text; _xHHHH_ escapes are decoded last.
    QString leer(Celda ref) const {
        const pugi::xml_node c = celdaExistente(ref);
        if (!c)
            return {};
        std::string s;
        if (pugi::xml_node cont = contenedorTexto(c))
            s = textoDe(cont);
        else if (std::strcmp(c.attribute("t").value(), "s") != 0)
            s = hijo(c, "v").text().get();
        return decodificarEscapes(QString::fromStdString(s));
    }

    // Plain text is read, extended and rewritten. Rich text keeps its runs: they are copied into a
    // scratch document first, because for an inline string `cont` is the very <is> that limpiar
    // removes. A shared-string cell becomes inline and the shared item itself stays untouched.
    void anexar(Celda ref, const QString& sufijo) {
        pugi::xml_node c = celda(ref, false);
        const pugi::xml_node cont = c ? contenedorTexto(c) : pugi::xml_node();
        if (!cont || !hijo(cont, "r")) {
            texto(ref, leer(ref) + sufijo);
            return;
        }
        // Rich text: keep every formatted run and add the suffix as a run of the cell's font.
        pugi::xml_document copia;
        pugi::xml_node is = copia.append_child(nIs.c_str());
        for (pugi::xml_node h = cont.first_child(); h; h = h.next_sibling())
            if (es(h, "r"))
                is.append_copy(h);
        pugi::xml_node t = is.append_child(nR.c_str()).append_child(nT.c_str());
        const std::string s = textoCelda(sufijo);
        // Always preserved so that a space at the start of the suffix survives next to the
        // existing text.
        t.append_attribute("xml:space").set_value("preserve");
        t.text().set(s.c_str());
        limpiar(c);
        c.append_attribute("t").set_value("inlineStr");
        c.append_copy(is);
    }

    // The stored formula has no leading '='. No cached value is written; hayFormulas later makes
    // readers compute it on load.
    void formula(Celda ref, QString f) {
        if (f.startsWith(u'='))
            f.remove(0, 1);
        pugi::xml_node c = celda(ref, true);
        if (!c)
            return;
        limpiar(c);
        c.append_child(nF.c_str()).text().set(f.toStdString().c_str());
        hayFormulas = true;
    }

    // ---- styles ----

    bool leerEstilos() {
        // After a failed first read nodoXfs is still null, so later calls keep returning false.
        if (estilosLeidos)
            return bool(nodoXfs);
        estilosLeidos = true;
        if (parteEstilos.empty() || !cargar(parteEstilos, estilos))
            return false;
        pugi::xml_node raiz = estilos.document_element();
        if (!es(raiz, "styleSheet"))
            return danada(QStringLiteral("la parte de estilos no es válida"));
        const std::string p = prefijoDe(raiz);
        nodoXfs = hijo(raiz, "cellXfs");
        nodoFuentes = hijo(raiz, "fonts");
        nodoLineas = hijo(raiz, "borders");
        // Missing fonts, borders or cellXfs lists are created in schema order so that derived
        // entries have a parent.
        if (!nodoFuentes)
            nodoFuentes = insertarEnOrden(raiz, p + "fonts", kOrdenEstilos);
        if (!nodoLineas)
            nodoLineas = insertarEnOrden(raiz, p + "borders", kOrdenEstilos);
        if (!nodoXfs)
            nodoXfs = insertarEnOrden(raiz, p + "cellXfs", kOrdenEstilos);
        const auto reunir = [](pugi::xml_node padre, const char* local,
                               std::vector<pugi::xml_node>& v) {
            for (pugi::xml_node h = padre.first_child(); h; h = h.next_sibling())
                if (es(h, local))
                    v.push_back(h);
        };
        reunir(nodoXfs, "xf", xfs);
        reunir(nodoFuentes, "font", fuentes);
        reunir(nodoLineas, "border", lineas);
        // A cell format 0 is created when the list is empty, so index 0 is always valid for the
        // fallbacks below.
        if (xfs.empty()) // a cell format 0 always exists in practice; make sure it does here
            xfs.push_back(nodoXfs.append_child((p + "xf").c_str()));
        for (size_t i = 0; i < fuentes.size(); ++i)
            fuentePorTexto.emplace(serializarNodo(fuentes[i]), int(i));
        for (size_t i = 0; i < lineas.size(); ++i)
            lineaPorTexto.emplace(serializarNodo(lineas[i]), int(i));
        return true;
    }

    // Appends `nuevo` to its list unless an identical element exists; returns its index.
    static int registrar(pugi::xml_node nuevo, pugi::xml_node lista, std::vector<pugi::xml_node>& v,
                         std::unordered_map<std::string, int>& porTexto) {
        const std::string s = serializarNodo(nuevo);
        auto it = porTexto.find(s);
        if (it != porTexto.end()) {
            lista.remove_child(nuevo);
            return it->second;
        }
        v.push_back(nuevo);
        porTexto.emplace(s, int(v.size() - 1));
        fijarAtributo(lista, "count", std::to_string(v.size()).c_str());
        return int(v.size() - 1);
    }

    // The derived format is a copy of `base` with one id changed and its apply flag set. Formats
    // are never compared for duplicates; derivados caches them instead.
    int nuevoXf(int base, const char* atributo, int valor, const char* aplicar) {
        pugi::xml_node xf = nodoXfs.append_copy(xfs[size_t(base)]);
        fijarAtributo(xf, atributo, std::to_string(valor).c_str());
        fijarAtributo(xf, aplicar, "1");
        xfs.push_back(xf);
        fijarAtributo(nodoXfs, "count", std::to_string(xfs.size()).c_str());
        estilosModificados = true;
        return int(xfs.size() - 1);
    }

    // "start" and "end" share the ranks of left and right. Unknown elements rank 7, after every
    // side, so new sides go before them.
    static int rangoLado(const char* local) {
        static const char* const orden[] = {"left",     "right",    "top",       "bottom",
                                            "diagonal", "vertical", "horizontal"};
        if (std::strcmp(local, "start") == 0)
            return 0;
        if (std::strcmp(local, "end") == 0)
            return 1;
        for (int i = 0; i < 7; ++i)
            if (std::strcmp(local, orden[i]) == 0)
                return i;
        return 7;
    }

    // `lados` holds only the four outer side bits. The new border copies the format's current one
    // (or starts empty when its id is out of range) and replaces each requested side with a thin
    // line of automatic colour; other sides stay as they were. An out-of-range format is treated
    // as 0.
    int conBordes(int xf, unsigned lados) {
        if (!leerEstilos())
            return xf;
        if (xf < 0 || xf >= int(xfs.size()))
            xf = 0;
        const auto clave = claveEstilo(xf, lados);
        if (auto it = derivados.find(clave); it != derivados.end())
            return it->second;

        const int base = xfs[size_t(xf)].attribute("borderId").as_int();
        const std::string p = prefijoDe(nodoLineas);
        pugi::xml_node linea = base >= 0 && base < int(lineas.size())
                                   ? nodoLineas.append_copy(lineas[size_t(base)])
                                   : nodoLineas.append_child((p + "border").c_str());
        static const char* const nombres[] = {"left", "right", "top", "bottom"};
        static const unsigned bits[] = {bordes::Izquierdo, bordes::Derecho, bordes::Superior,
                                        bordes::Inferior};
        for (int i = 0; i < 4; ++i) {
            if (!(lados & bits[i]))
                continue;
            pugi::xml_node lado;
            pugi::xml_node siguiente;
            // Finds the side or the first element ranked after it, so a missing side is inserted
            // keeping the left, right, top, bottom order.
            for (pugi::xml_node h = linea.first_child(); h; h = h.next_sibling()) {
                if (h.type() != pugi::node_element)
                    continue;
                const int r = rangoLado(nombreLocal(h.name()));
                if (r == i) {
                    lado = h;
                    break;
                }
                if (r > i && !siguiente)
                    siguiente = h;
            }
            if (!lado) {
                const std::string nombre = p + nombres[i];
                lado = siguiente ? linea.insert_child_before(nombre.c_str(), siguiente)
                                 : linea.append_child(nombre.c_str());
            }
            // Any previous colour child is removed before the automatic one is added.
            while (lado.first_child())
                lado.remove_child(lado.first_child());
            fijarAtributo(lado, "style", "thin");
            // indexed 64 is the automatic (system foreground) colour
            lado.append_child((p + "color").c_str()).append_attribute("indexed").set_value(64);
        }
        // When an identical border already exists, registrar drops the copy and returns that
        // border's index.
        const int idLinea = registrar(linea, nodoLineas, lineas, lineaPorTexto);
        const int nuevo = nuevoXf(xf, "borderId", idLinea, "applyBorder");
        derivados.emplace(clave, nuevo);
        return nuevo;
    }

    // The copy of the cell's font gets <b> as its first child; an out-of-range font id starts from
    // an empty <font>.
    int enNegrita(int xf) {
        if (!leerEstilos())
            return xf;
        if (xf < 0 || xf >= int(xfs.size()))
            xf = 0;
        const auto clave = claveEstilo(xf, kOpNegrita);
        if (auto it = derivados.find(clave); it != derivados.end())
            return it->second;
        const int base = xfs[size_t(xf)].attribute("fontId").as_int();
        const std::string p = prefijoDe(nodoFuentes);
        pugi::xml_node fuente = base >= 0 && base < int(fuentes.size())
                                    ? nodoFuentes.append_copy(fuentes[size_t(base)])
                                    : nodoFuentes.append_child((p + "font").c_str());
        pugi::xml_node b = hijo(fuente, "b");
        if (!b)
            b = fuente.prepend_child((p + "b").c_str());
        b.remove_attribute("val"); // val="0" would mean not bold
        const int idFuente = registrar(fuente, nodoFuentes, fuentes, fuentePorTexto);
        const int nuevo = nuevoXf(xf, "fontId", idFuente, "applyFont");
        derivados.emplace(clave, nuevo);
        return nuevo;
    }

    // Style 0 is written as no s attribute, which readers take as format 0.
    static void fijarEstilo(pugi::xml_node c, int s) {
        if (s == 0)
            c.remove_attribute("s");
        else
            fijarAtributo(c, "s", std::to_string(s).c_str());
    }

    // The range is normalised, so corners may come in any order. For A1:B2 with only the four
    // outer sides, A1 gets left and top, B1 right and top, A2 left and bottom, and B2 right and
    // bottom. An interior flag gives both adjoining cells the shared side, so the inner line is
    // drawn from each of them. Missing cells are created only where some side applies.
    void bordesFinos(Celda a, Celda b, unsigned lados) {
        if (!a.valida() || !b.valida())
            return;
        const int f1 = std::min(a.fila, b.fila), f2 = std::max(a.fila, b.fila);
        const int c1 = std::min(a.columna, b.columna), c2 = std::max(a.columna, b.columna);
        for (int f = f1; f <= f2; ++f) {
            for (int col = c1; col <= c2; ++col) {
                unsigned m = 0;
                if ((col == c1 && (lados & bordes::Izquierdo)) ||
                    (col > c1 && (lados & bordes::VerticalInterior)))
                    m |= bordes::Izquierdo;
                if ((col == c2 && (lados & bordes::Derecho)) ||
                    (col < c2 && (lados & bordes::VerticalInterior)))
                    m |= bordes::Derecho;
                if ((f == f1 && (lados & bordes::Superior)) ||
                    (f > f1 && (lados & bordes::HorizontalInterior)))
                    m |= bordes::Superior;
                if ((f == f2 && (lados & bordes::Inferior)) ||
                    (f < f2 && (lados & bordes::HorizontalInterior)))
                    m |= bordes::Inferior;
                if (!m)
                    continue;
                pugi::xml_node c = celda({f, col}, true);
                // A cell without s reads as 0, the default format.
                fijarEstilo(c, conBordes(c.attribute("s").as_int(), m));
            }
        }
    }

    void negrita(Celda ref) {
        if (pugi::xml_node c = celda(ref, true))
            fijarEstilo(c, enNegrita(c.attribute("s").as_int()));
    }

    // ---- view and protection ----

    void seleccionar(Celda ref) {
        if (!ref.valida())
            return;
        pugi::xml_node raiz = hoja.document_element();
        const std::string p = prefijoDe(raiz);
        pugi::xml_node vistas = hijo(raiz, "sheetViews");
        if (!vistas)
            vistas = insertarEnOrden(raiz, p + "sheetViews", kOrdenHoja);
        pugi::xml_node vista = hijo(vistas, "sheetView");
        if (!vista) {
            vista = vistas.prepend_child((p + "sheetView").c_str());
            vista.append_attribute("workbookViewId").set_value(0);
        }
        fijarAtributo(vista, "tabSelected", "1");
        for (pugi::xml_node h = vista.first_child(); h;) {
            pugi::xml_node sig = h.next_sibling();
            if (es(h, "selection"))
                vista.remove_child(h);
            h = sig;
        }
        // A selection follows the pane element and names the pane it belongs to, the active one or
        // "topLeft" when none is given.
        const pugi::xml_node panel = hijo(vista, "pane");
        pugi::xml_node sel = panel ? vista.insert_child_after((p + "selection").c_str(), panel)
                                   : vista.prepend_child((p + "selection").c_str());
        if (panel)
            sel.append_attribute("pane").set_value(
                panel.attribute("activePane") ? panel.attribute("activePane").value() : "topLeft");
        const std::string r = referencia(ref).toStdString();
        sel.append_attribute("activeCell").set_value(r.c_str());
        sel.append_attribute("sqref").set_value(r.c_str());
        // prepararLibro uses this flag to make this sheet the workbook's active tab.
        activarHoja = true;
    }

    // Locks the sheet, its objects and scenarios; with a non-empty key the password attribute
    // holds hashClave's four hex digits.
    void proteger(const QString& clave) {
        pugi::xml_node raiz = hoja.document_element();
        // Replaced whole: the legacy hash must not be mixed with SHA-512 attributes.
        while (pugi::xml_node viejo = hijo(raiz, "sheetProtection"))
            raiz.remove_child(viejo);
        pugi::xml_node pr = insertarEnOrden(raiz, prefijoDe(raiz) + "sheetProtection", kOrdenHoja);
        if (!clave.isEmpty()) // an empty password is no password at all
            pr.append_attribute("password").set_value(hashClave(clave).toLatin1().constData());
        pr.append_attribute("sheet").set_value(1);
        pr.append_attribute("objects").set_value(1);
        pr.append_attribute("scenarios").set_value(1);
    }

    // ---- saving ----

    // Drops the cached results of formulas so that every reader recalculates them; returns
    // whether any formula was found. Also recomputes the used range of the sheet.
    static bool quitarResultados(pugi::xml_node datosHoja, std::string* dimension) {
        bool formulas = false;
        int fMin = 0, fMax = 0, cMin = 0, cMax = 0;
        for (pugi::xml_node f = datosHoja.first_child(); f; f = f.next_sibling()) {
            if (!es(f, "row"))
                continue;
            const int nf = f.attribute("r").as_int();
            for (pugi::xml_node c = f.first_child(); c; c = c.next_sibling()) {
                if (!es(c, "c"))
                    continue;
                if (dimension) {
                    const int col = columnaDe(c.attribute("r").value());
                    if (!fMin || nf < fMin)
                        fMin = nf;
                    fMax = std::max(fMax, nf);
                    if (!cMin || col < cMin)
                        cMin = col;
                    cMax = std::max(cMax, col);
                }
                const pugi::xml_node fo = c.first_child();
                if (fo && es(fo, "f")) {
                    formulas = true;
                    if (pugi::xml_node v = hijo(c, "v")) {
                        c.remove_child(v);
                        c.remove_attribute("t");
                    }
                }
            }
        }
        if (dimension) {
            char a[24], b[24];
            // A sheet without cells gets "A1"; a single cell, e.g. B2, is named alone; otherwise
            // the range is "A1:C5" style.
            if (!fMin) {
                *dimension = "A1";
            } else {
                escribirReferencia(a, fMin, cMin);
                escribirReferencia(b, fMax, cMax);
                *dimension =
                    fMin == fMax && cMin == cMax ? std::string(a) : std::string(a) + ":" + b;
            }
        }
        return formulas;
    }

    // Fills `cambios` with part name → new text for every part that must differ from the template.
    void prepararLibro(std::map<std::string, std::string>& cambios) {
        pugi::xml_node raizHoja = hoja.document_element();
        std::string dim;
        if (quitarResultados(datos, &dim))
            hayFormulas = true;
        pugi::xml_node dn = hijo(raizHoja, "dimension");
        if (!dn)
            dn = insertarEnOrden(raizHoja, prefijoDe(raizHoja) + "dimension", kOrdenHoja);
        fijarAtributo(dn, "ref", dim.c_str());
        // The reservation guesses 64 bytes per row plus 4096 to spare most reallocations.
        cambios[parteHoja] = serializar(hoja, 64 * filas.size() + 4096);

        // Other sheets are parsed afresh from the template; a part that cannot be read or parsed
        // is copied unchanged.
        for (const std::string& otra : otrasHojas) {
            pugi::xml_document doc;
            std::string texto;
            if (!leerParte(otra, texto) ||
                !doc.load_buffer(texto.data(), texto.size(), kOpcionesLectura, pugi::encoding_utf8))
                continue; // left as it is
            bool cambiada = quitarResultados(hijo(doc.document_element(), "sheetData"), nullptr);
            hayFormulas = hayFormulas || cambiada;
            if (activarHoja) {
                // only one sheet may be selected, or Excel opens in group mode
                pugi::xml_node vistas = hijo(doc.document_element(), "sheetViews");
                for (pugi::xml_node v = vistas.first_child(); v; v = v.next_sibling())
                    if (es(v, "sheetView") && v.remove_attribute("tabSelected"))
                        cambiada = true;
            }
            if (cambiada)
                cambios[otra] = serializar(doc);
        }

        pugi::xml_node raizLibro = libro.document_element();
        const std::string p = prefijoDe(raizLibro);
        bool libroCambiado = false;
        if (hayFormulas) {
            pugi::xml_node calc = hijo(raizLibro, "calcPr");
            if (!calc)
                calc = insertarEnOrden(raizLibro, p + "calcPr", kOrdenLibro);
            // fullCalcOnLoad makes the reader recalculate every formula on opening, since cached
            // results were removed.
            fijarAtributo(calc, "fullCalcOnLoad", "1");
            libroCambiado = true;
        }
        if (activarHoja) {
            pugi::xml_node vistas = hijo(raizLibro, "bookViews");
            if (!vistas)
                vistas = insertarEnOrden(raizLibro, p + "bookViews", kOrdenLibro);
            pugi::xml_node vista = hijo(vistas, "workbookView");
            if (!vista)
                vista = vistas.append_child((p + "workbookView").c_str());
            // firstSheet is lowered when needed so that the first tab shown is not after the
            // active one.
            fijarAtributo(vista, "activeTab", std::to_string(indiceHoja).c_str());
            if (vista.attribute("firstSheet").as_int() > indiceHoja)
                fijarAtributo(vista, "firstSheet", std::to_string(indiceHoja).c_str());
            libroCambiado = true;
        }
        if (libroCambiado)
            cambios[parteLibro] = serializar(libro);
        if (estilosModificados)
            cambios[parteEstilos] = serializar(estilos);

        if (!parteCalc.empty()) {
            // Excel's calculation chain would name cells whose formulas changed; it rebuilds it.
            const std::string carpeta = carpetaDe(parteLibro);
            pugi::xml_node raiz = relsLibro.document_element();
            // The relationship is removed here and the part itself is skipped in guardar.
            for (pugi::xml_node r = raiz.first_child(); r;) {
                pugi::xml_node sig = r.next_sibling();
                if (es(r, "Relationship") && terminaEn(r.attribute("Type").value(), "/calcChain"))
                    raiz.remove_child(r);
                r = sig;
            }
            cambios[parteRelsLibro] = serializar(relsLibro);
            pugi::xml_document tipos;
            std::string texto;
            // The Override for the chain is matched ignoring case, with a leading '/'. If
            // [Content_Types].xml cannot be read, it is copied as it was.
            if (leerParte("[Content_Types].xml", texto) &&
                tipos.load_buffer(texto.data(), texto.size(), kOpcionesLectura,
                                  pugi::encoding_utf8)) {
                pugi::xml_node t = tipos.document_element();
                const QString buscada = QString::fromStdString("/" + parteCalc);
                for (pugi::xml_node o = t.first_child(); o;) {
                    pugi::xml_node sig = o.next_sibling();
                    if (es(o, "Override") && QString::fromUtf8(o.attribute("PartName").value())
                                                     .compare(buscada, Qt::CaseInsensitive) == 0)
                        t.remove_child(o);
                    o = sig;
                }
                cambios["[Content_Types].xml"] = serializar(tipos);
            }
        }
    }

    // Builds a new archive at `destino` holding every template entry in its order: changed parts
    // from `cambios`, the rest copied from the template. zip_source_buffer does not copy data, so
    // `cambios` must outlive zip_close, which it does as a local here. On any failure the new
    // archive is discarded and `error` is set.
    bool guardar(const QString& destino) {
        error.clear();
        if (!zip)
            return fallar(QStringLiteral("No hay un libro abierto para guardar."));
        std::map<std::string, std::string> cambios;
        prepararLibro(cambios);
        // Part names compare without regard to case.
        std::map<QString, const std::string*> porNombre;
        // Lowercased keys let an entry such as "xl/Worksheets/Sheet1.xml" match the name
        // "xl/worksheets/sheet1.xml".
        for (const auto& [nombre, texto] : cambios)
            porNombre[QString::fromStdString(nombre).toLower()] = &texto;
        const QString calcLower = QString::fromStdString(parteCalc).toLower();

        const QString rutaNativa = QDir::toNativeSeparators(destino);
        int codigo = 0;
        // libzip writes to a temporary file beside the destination and renames it on close.
        zip_t* salida =
            zip_open(QFile::encodeName(destino).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
        if (!salida)
            return fallar(QStringLiteral("No se pudo guardar el libro %1: %2.")
                              .arg(rutaNativa, mensajeZip(codigo)));
        const zip_int64_t n = zip_get_num_entries(zip, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            const char* nombre = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
            if (!nombre)
                continue;
            const QString clave = QString::fromUtf8(nombre).toLower();
            // The calculation chain is left out of the new workbook, matching the removal of its
            // relationship and content type.
            if (!parteCalc.empty() && clave == calcLower)
                continue;
            zip_source_t* fuente = nullptr;
            const auto it = porNombre.find(clave);
            if (it != porNombre.end())
                fuente = zip_source_buffer(salida, it->second->data(), it->second->size(), 0);
            else
                fuente = zip_source_zip(salida, zip, zip_uint64_t(i), 0, 0, -1);
            const zip_int64_t idx =
                fuente ? zip_file_add(salida, nombre, fuente, ZIP_FL_ENC_RAW) : -1;
            // After a failed add the source still belongs to the caller and is freed; the error is
            // read from the output archive before it is discarded.
            if (idx < 0) {
                if (fuente)
                    zip_source_free(fuente);
                const int e = zip_error_code_zip(zip_get_error(salida));
                zip_discard(salida);
                return fallar(QStringLiteral("No se pudo guardar el libro %1: %2.")
                                  .arg(rutaNativa, mensajeZip(e)));
            }
            // Only rewritten parts are given compression settings; copied entries get none.
            if (it != porNombre.end())
                zip_set_file_compression(salida, zip_uint64_t(idx), ZIP_CM_DEFLATE,
                                         kNivelCompresion);
        }
        // zip_close does the actual writing; a failure there also discards the output and reports
        // libzip's cause.
        if (zip_close(salida) != 0) {
            const int e = zip_error_code_zip(zip_get_error(salida));
            zip_discard(salida);
            return fallar(QStringLiteral("No se pudo guardar el libro %1: %2.")
                              .arg(rutaNativa, mensajeZip(e)));
        }
        return true;
    }
};

Libro::Libro() : d(std::make_unique<Impl>()) {}
Libro::~Libro() = default;

bool Libro::abrir(const QString& rutaPlantilla, const QString& nombreHoja) {
    // Each call starts from a fresh Impl. On failure it is replaced by another that holds only the
    // message, so no template stays open and guardarComo reports that there is no workbook.
    d = std::make_unique<Impl>();
    if (d->abrir(rutaPlantilla, nombreHoja))
        return true;
    const QString e = d->error;
    d = std::make_unique<Impl>();
    d->error = e;
    return false;
}

QString Libro::error() const {
    return d->error;
}

QString Libro::texto(Celda c) const {
    return d->leer(c);
}

// An invalid or null value empties the cell and a bool becomes a logical cell. Every integer, char
// and floating type becomes a number, and anything else is written as its toString text.
void Libro::escribir(Celda c, const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) {
        d->vaciar(c);
        return;
    }
    switch (valor.typeId()) {
    case QMetaType::Bool:
        d->logico(c, valor.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        d->numero(c, valor.toDouble());
        return;
    default:
        d->texto(c, valor.toString());
    }
}

void Libro::escribirNumero(Celda c, double valor) {
    d->numero(c, valor);
}
void Libro::escribirTexto(Celda c, const QString& texto) {
    d->texto(c, texto);
}
void Libro::anexarTexto(Celda c, const QString& sufijo) {
    d->anexar(c, sufijo);
}
void Libro::vaciar(Celda c) {
    d->vaciar(c);
}
void Libro::escribirFormula(Celda c, const QString& formula) {
    d->formula(c, formula);
}
void Libro::bordesFinos(Celda desde, Celda hasta, unsigned lados) {
    d->bordesFinos(desde, hasta, lados);
}
void Libro::negrita(Celda c) {
    d->negrita(c);
}
void Libro::seleccionar(Celda c) {
    d->seleccionar(c);
}
void Libro::proteger(const QString& clave) {
    d->proteger(clave);
}
bool Libro::guardarComo(const QString& ruta) {
    return d->guardar(ruta);
}

// The legacy sheet-protection hash, over at most the first 255 characters. Each step rotates v
// left by one within 15 bits and XORs in the low byte of a character: 0x4000 rotates to 0x0001.
// The steps run from the last character to the first and end with the length; a final XOR gives
// four uppercase hex digits.
QString Libro::hashClave(const QString& clave) {
    // Low byte of each character, last character first, the length last; 15-bit rotation.
    const QString c = clave.left(255);
    unsigned v = 0;
    for (qsizetype i = c.size() - 1; i >= -1; --i) {
        const unsigned byte = i >= 0 ? (c[i].unicode() & 0xFFu) : unsigned(c.size());
        v = ((v >> 14) & 1u) | ((v << 1) & 0x7FFFu);
        v ^= byte;
    }
    v ^= 0xCE4Bu;
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace platform
