/*
 * Edits a worksheet part held as a pugixml tree. preparar indexes rows by number in filas_, gives
 * every row and cell an explicit reference, reads the default height and width, column widths and
 * column styles, and collects the shared strings. The writers reach cells through celda, which
 * keeps rows and cells in reference order and continues from the last cell it found. Each writer
 * then clears the cell's old content before writing, keeping the cell's style. Other helpers
 * derive styles through Estilos and edit headerFooter, sheetViews and sheetProtection in the
 * schema order of kOrdenHoja. Free functions strip cached formula results and measure the used
 * range for saving.
 */
#include "formats/libro/Hoja.h"

#include "formats/libro/Estilos.h"
#include "formats/libro/Xml.h"

#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace formatos::libro {

namespace {

// The most characters a cell's text may hold.
constexpr int kMaximoTexto = 32767;

} // namespace

// clang-format off
const OrdenHijos kOrdenHoja = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState",
    "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting",
    "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter",
    "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags",
    "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects",
    "controls", "webPublishItems", "tableParts", "extLst"};
// clang-format on

int columnaReferencia(const char* ref) {
    // Reads the leading letters in bijective base 26, ignoring case. For "AB12": A gives 1, then
    // 1·26 + 2 = 28. A reference with no letters gives 0.
    int c = 0;
    while ((*ref >= 'A' && *ref <= 'Z') || (*ref >= 'a' && *ref <= 'z')) {
        c = c * 26 + ((*ref & ~0x20) - 'A' + 1);
        ++ref;
    }
    return c;
}

namespace {

// Text fit for a cell: line ends as LF, no other control characters (XML 1.0 cannot hold them),
// at most 32 767 UTF-16 units cut on a character boundary, literal _xHHHH_ protected.
std::string textoCelda(const QString& entrada) {
    QString t;
    t.reserve(entrada.size());
    for (qsizetype i = 0; i < entrada.size(); ++i) {
        const char16_t ch = entrada[i].unicode();
        // CR LF becomes a single LF, and a lone CR becomes LF.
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
    // If the cut would leave half of a surrogate pair, the high surrogate is dropped too.
    if (t.size() > kMaximoTexto) {
        qsizetype corte = kMaximoTexto;
        if (t[corte - 1].isHighSurrogate())
            --corte;
        t.truncate(corte);
    }
    // Wherever esEscape reports a sequence at i, "_x005F" is put before its underscore, so that
    // the reader decodes "_x005F_" to the underscore and keeps the rest as literal text.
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

// Text that begins or ends with a space, tab or newline needs xml:space="preserve", or a reader
// may trim those blanks.
bool necesitaPreservar(const std::string& s) {
    if (s.empty())
        return false;
    const auto blanco = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    return blanco(s.front()) || blanco(s.back());
}

// Removes value, formula and inline-string children along with the type and metadata attributes.
// The reference and the style (s) stay, so every writer starts from an empty cell that keeps its
// format.
void limpiar(pugi::xml_node c) {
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

} // namespace

// Joins plain <t> text with the <t> of each rich-text run, in document order.
std::string textoCadena(const pugi::xml_node& contenedor) {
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

namespace {

// Style 0 is the default, so the attribute is dropped rather than written as 0.
void fijarEstilo(pugi::xml_node c, int s) {
    if (s == 0)
        c.remove_attribute("s");
    else
        fijarAtributo(c, "s", std::to_string(s).c_str());
}

} // namespace

// Only a cell whose first child is <f> counts as a formula. Its cached <v> and type are removed so
// that the value is recalculated. When `usado` is given, every cell also widens the used range,
// where 0 means not yet set.
bool quitarResultadosFila(pugi::xml_node f, Usado* usado) {
    bool formulas = false;
    const int nf = f.attribute("r").as_int();
    for (pugi::xml_node c = f.first_child(); c; c = c.next_sibling()) {
        if (!es(c, "c"))
            continue;
        if (usado) {
            const int col = columnaReferencia(c.attribute("r").value());
            if (!usado->fMin || nf < usado->fMin)
                usado->fMin = nf;
            usado->fMax = std::max(usado->fMax, nf);
            if (!usado->cMin || col < usado->cMin)
                usado->cMin = col;
            usado->cMax = std::max(usado->cMax, col);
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
    return formulas;
}

// True when any row held a formula.
bool quitarResultados(pugi::xml_node datosHoja, Usado* usado) {
    bool formulas = false;
    for (pugi::xml_node f = datosHoja.first_child(); f; f = f.next_sibling())
        if (es(f, "row") && quitarResultadosFila(f, usado))
            formulas = true;
    return formulas;
}

// An empty sheet reports "A1". A single cell, for example row 3 and column 2, gives "B3";
// otherwise the result is a range such as "A1:D10".
std::string Usado::referencia() const {
    if (!fMin)
        return "A1";
    char a[24], b[24];
    escribirReferencia(a, fMin, cMin);
    escribirReferencia(b, fMax, cMax);
    return fMin == fMax && cMin == cMax ? std::string(a) : std::string(a) + ":" + b;
}

// Column 28: (27 % 26) gives 'B' and 27 / 26 leaves 1, then (0 % 26) gives 'A'. The letters are
// reversed to "AB". The row digits follow, and the result is null-terminated. The return value is
// the length written.
int escribirReferencia(char* buf, int fila, int columna) {
    char letras[4];
    int n = 0;
    while (columna > 0 && n < 4) {
        const int r = (columna - 1) % 26;
        letras[n++] = char('A' + r);
        columna = (columna - 1) / 26;
    }
    int k = 0;
    while (n > 0)
        buf[k++] = letras[--n];
    const auto res = std::to_chars(buf + k, buf + k + 12, fila);
    *res.ptr = '\0';
    return int(res.ptr - buf);
}

bool Hoja::preparar() {
    pugi::xml_node raiz = hoja_.document_element();
    if (!es(raiz, "worksheet"))
        return false;
    // Shared-string items are indexed by position, which is the number a cell of type "s" holds in
    // its <v>.
    for (pugi::xml_node si : cadenas_.document_element().children())
        if (es(si, "si"))
            itemsCadenas_.push_back(si);

    // Element names are built once with the part's prefix, so that created rows and cells match
    // existing ones.
    const std::string p = prefijoDe(raiz);
    nFila_ = p + "row";
    nC_ = p + "c";
    nV_ = p + "v";
    nF_ = p + "f";
    nIs_ = p + "is";
    nT_ = p + "t";
    nR_ = p + "r";
    datos_ = hijo(raiz, "sheetData");
    if (!datos_)
        datos_ = insertarEnOrden(raiz, p + "sheetData", kOrdenHoja);

    // Rows and cells may leave out their reference ("the next one"); name them all so
    // that cells can be found and inserted in order.
    int filaAnterior = 0;
    for (pugi::xml_node f = datos_.first_child(); f; f = f.next_sibling()) {
        if (!es(f, "row"))
            continue;
        pugi::xml_attribute r = f.attribute("r");
        // A row without r is numbered one after the previous row.
        const int n = r ? r.as_int() : filaAnterior + 1;
        if (!r)
            f.append_attribute("r").set_value(n);
        filas_[n] = f;
        filaAnterior = n;
        int colAnterior = 0;
        for (pugi::xml_node c = f.first_child(); c; c = c.next_sibling()) {
            if (!es(c, "c"))
                continue;
            pugi::xml_attribute rc = c.attribute("r");
            // A cell without r takes the column after the previous cell. The reference is
            // prepended, so r comes first among the cell's attributes.
            int col = rc ? columnaReferencia(rc.value()) : colAnterior + 1;
            if (!rc) {
                char buf[24];
                escribirReferencia(buf, n, col);
                c.prepend_attribute("r").set_value(buf);
            }
            colAnterior = col;
        }
    }

    const pugi::xml_node formato = hijo(raiz, "sheetFormatPr");
    // Row height defaults to 15 when the sheet gives none. The default width comes from
    // defaultColWidth, or otherwise from baseColWidth.
    altoPredeterminado_ = formato.attribute("defaultRowHeight").as_double(15);
    if (formato.attribute("defaultColWidth"))
        anchoPredeterminado_ = formato.attribute("defaultColWidth").as_double();
    else if (formato.attribute("baseColWidth"))
        anchoPredeterminado_ = formato.attribute("baseColWidth").as_double() + 0.71;

    pugi::xml_node cols = hijo(raiz, "cols");
    // Without a <cols> element, hijo returns a null node and the loop does not run.
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
        if (!es(c, "col"))
            continue;
        const int desde = std::max(1, c.attribute("min").as_int());
        const int hasta = std::min(16384, c.attribute("max").as_int());
        if (c.attribute("width") && hasta < 1024) { // beyond that, a "rest of the sheet" entry
            if (hasta >= int(anchoColumna_.size()))
                anchoColumna_.resize(size_t(hasta) + 1, 0);
            for (int k = desde; k <= hasta; ++k)
                anchoColumna_[size_t(k)] = c.attribute("width").as_double();
        }
        // Column styles are stored per column, with -1 meaning that the column has none.
        if (!c.attribute("style"))
            continue;
        if (hasta >= int(estiloColumna_.size()))
            estiloColumna_.resize(size_t(hasta) + 1, -1);
        for (int k = desde; k <= hasta; ++k)
            estiloColumna_[size_t(k)] = c.attribute("style").as_int();
    }
    return true;
}

// ---- cells ----

pugi::xml_node Hoja::fila(int n, bool crear) {
    // A new row goes before the next higher-numbered row, so that the tree and filas_ keep the
    // same order.
    auto it = filas_.lower_bound(n);
    if (it != filas_.end() && it->first == n)
        return it->second;
    if (!crear)
        return {};
    pugi::xml_node nueva = it == filas_.end()
                               ? datos_.append_child(nFila_.c_str())
                               : datos_.insert_child_before(nFila_.c_str(), it->second);
    nueva.append_attribute("r").set_value(n);
    filas_.emplace_hint(it, n, nueva);
    return nueva;
}

// A row with customFormat imposes its own style. Otherwise the column's style applies, and
// otherwise the default 0.
int Hoja::estiloNuevaCelda(const pugi::xml_node& f, int columna) const {
    if (f.attribute("customFormat").as_bool())
        return f.attribute("s").as_int();
    if (columna < int(estiloColumna_.size()) && estiloColumna_[size_t(columna)] >= 0)
        return estiloColumna_[size_t(columna)];
    return 0;
}

// Matches either the prefixed name used by this part or the local name "c".
bool Hoja::esCelda(const pugi::xml_node& n) const {
    return n.type() == pugi::node_element &&
           (std::strcmp(n.name(), nC_.c_str()) == 0 || es(n, "c"));
}

pugi::xml_node Hoja::celda(Celda ref, bool crear) {
    if (!ref.valida())
        return {};
    // Filling goes row by row, column by column: go on from the last cell found.
    pugi::xml_node f;
    pugi::xml_node desde;
    // On the cursor's row, a target to the right of the cursor cell is searched from the next
    // sibling onward. Any other target is searched from the row's start.
    if (ref.fila == cursorFila_) {
        f = cursorNodoFila_;
        if (cursorCelda_ && cursorColumna_ == ref.columna)
            return cursorCelda_;
        desde = cursorCelda_ && cursorColumna_ < ref.columna ? cursorCelda_.next_sibling()
                                                             : f.first_child();
    } else {
        f = fila(ref.fila, crear);
        if (!f)
            return {};
        cursorFila_ = ref.fila;
        cursorNodoFila_ = f;
        cursorCelda_ = {};
        cursorColumna_ = 0;
        desde = f.first_child();
    }
    pugi::xml_node antes;
    // The first cell with a higher column is the insertion point. For a row with cells A and C,
    // looking for B: A (1) is less than 2, and C (3) becomes `antes`, so B goes before C.
    for (pugi::xml_node c = desde; c; c = c.next_sibling()) {
        if (!esCelda(c))
            continue;
        const int col = columnaReferencia(c.attribute("r").value());
        if (col == ref.columna) {
            cursorCelda_ = c;
            cursorColumna_ = col;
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
        antes ? f.insert_child_before(nC_.c_str(), antes) : f.append_child(nC_.c_str());
    char buf[24];
    escribirReferencia(buf, ref.fila, ref.columna);
    c.append_attribute("r").set_value(buf);
    // Style 0 is left implicit.
    if (const int s = estiloNuevaCelda(f, ref.columna))
        c.append_attribute("s").set_value(s);
    cursorCelda_ = c;
    cursorColumna_ = ref.columna;
    return c;
}

void Hoja::numero(Celda ref, double v) {
    // A value that is not finite has no number text, so the cell is emptied instead.
    if (!std::isfinite(v)) {
        vaciar(ref);
        return;
    }
    pugi::xml_node c = celda(ref, true);
    if (!c)
        return;
    limpiar(c);
    char buf[40];
    // to_chars writes the shortest text that reads back as the same double, for example "0.1". One
    // byte is kept free for the terminator.
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, v);
    *res.ptr = '\0';
    c.append_child(nV_.c_str()).text().set(buf);
}

void Hoja::logico(Celda ref, bool v) {
    pugi::xml_node c = celda(ref, true);
    if (!c)
        return;
    limpiar(c);
    // Boolean cells hold 1 or 0 with type "b".
    c.append_attribute("t").set_value("b");
    c.append_child(nV_.c_str()).text().set(v ? "1" : "0");
}

void Hoja::texto(Celda ref, const QString& t) {
    pugi::xml_node c = celda(ref, true);
    if (!c)
        return;
    limpiar(c);
    // Text is stored inline in the cell, so the shared-string table is not touched.
    c.append_attribute("t").set_value("inlineStr");
    pugi::xml_node tn = c.append_child(nIs_.c_str()).append_child(nT_.c_str());
    const std::string s = textoCelda(t);
    if (necesitaPreservar(s))
        tn.append_attribute("xml:space").set_value("preserve");
    tn.text().set(s.c_str());
}

void Hoja::vaciar(Celda ref) {
    // Does not create a cell. An existing cell stays, with its style, but loses its content.
    if (pugi::xml_node c = celda(ref, false))
        limpiar(c);
}

// The <si> or <is> that holds a string cell's text.
pugi::xml_node Hoja::contenedorTexto(const pugi::xml_node& c) const {
    const char* t = c.attribute("t").value();
    if (std::strcmp(t, "s") == 0) {
        // A shared index that is missing or out of range gives no container.
        const int i = hijo(c, "v").text().as_int(-1);
        return i >= 0 && i < int(itemsCadenas_.size()) ? itemsCadenas_[size_t(i)]
                                                       : pugi::xml_node();
    }
    if (std::strcmp(t, "inlineStr") == 0)
        return hijo(c, "is");
    return {};
}

QString Hoja::leer(Celda ref) const {
    // Reading moves only the search cursor.
    const pugi::xml_node c = const_cast<Hoja*>(this)->celda(ref, false);
    if (!c)
        return {};
    std::string s;
    // A string cell's text comes from its container. Any other cell type gives the raw <v>, while
    // a shared cell with a bad index gives empty text.
    if (pugi::xml_node cont = contenedorTexto(c))
        s = textoCadena(cont);
    else if (std::strcmp(c.attribute("t").value(), "s") != 0)
        s = hijo(c, "v").text().get();
    return decodificarEscapes(QString::fromStdString(s));
}

// Plain or missing text is rewritten as inline text with the suffix added, keeping no formatting.
void Hoja::anexar(Celda ref, const QString& sufijo) {
    pugi::xml_node c = celda(ref, false);
    const pugi::xml_node cont = c ? contenedorTexto(c) : pugi::xml_node();
    if (!cont || !hijo(cont, "r")) {
        texto(ref, leer(ref) + sufijo);
        return;
    }
    // Rich text: keep every formatted run and add the suffix as a run of the cell's font.
    pugi::xml_document copia;
    // The runs are copied into a separate document first, because limpiar removes an inline <is>
    // container along with the cell's content.
    pugi::xml_node is = copia.append_child(nIs_.c_str());
    for (pugi::xml_node h = cont.first_child(); h; h = h.next_sibling())
        if (es(h, "r"))
            is.append_copy(h);
    // The new run has no run properties, so it shows in the cell's own font. Its text is always
    // preserved, because a suffix often starts with a blank.
    pugi::xml_node t = is.append_child(nR_.c_str()).append_child(nT_.c_str());
    const std::string s = textoCelda(sufijo);
    t.append_attribute("xml:space").set_value("preserve");
    t.text().set(s.c_str());
    limpiar(c);
    c.append_attribute("t").set_value("inlineStr");
    c.append_copy(is);
}

void Hoja::formula(Celda ref, QString f) {
    // The formula is stored without its leading '='.
    if (f.startsWith(u'='))
        f.remove(0, 1);
    pugi::xml_node c = celda(ref, true);
    if (!c)
        return;
    limpiar(c);
    c.append_child(nF_.c_str()).text().set(f.toStdString().c_str());
    // Recorded so that saving knows the workbook holds formulas.
    hayFormulas_ = true;
}

// ---- styles of cells ----

void Hoja::bordesFinos(Celda a, Celda b, unsigned lados, Estilos& estilos) {
    // Each cell gets outer sides from `lados` at the range's edges, and the interior flags draw a
    // line on both cells that meet at it. In A1:B2 with Izquierdo and VerticalInterior, A1 and A2
    // get left and right while B1 and B2 get left. Cells with no side are not created.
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
            fijarEstilo(c, estilos.conBordes(c.attribute("s").as_int(), m));
        }
    }
}

void Hoja::negrita(Celda ref, Estilos& estilos) {
    if (pugi::xml_node c = celda(ref, true))
        fijarEstilo(c, estilos.enNegrita(c.attribute("s").as_int()));
}

// ---- page ----

void Hoja::completarEncabezados(const QString& marca, const QString& texto) {
    // An empty mark is ignored.
    if (marca.isEmpty())
        return;
    QString literal = texto;
    literal.replace(u'&', QLatin1String("&&")); // a lone & starts a code of the header
    // Each element child of headerFooter is searched for the mark, and every occurrence is
    // replaced.
    for (pugi::xml_node h : hijo(hoja_.document_element(), "headerFooter").children()) {
        if (h.type() != pugi::node_element)
            continue;
        const QString actual = QString::fromUtf8(h.text().get());
        if (actual.contains(marca))
            h.text().set(QString(actual).replace(marca, literal).toUtf8().constData());
    }
}

// ---- view and protection ----

void Hoja::seleccionar(Celda ref) {
    if (!ref.valida())
        return;
    pugi::xml_node raiz = hoja_.document_element();
    const std::string p = prefijoDe(raiz);
    pugi::xml_node vistas = hijo(raiz, "sheetViews");
    if (!vistas)
        vistas = insertarEnOrden(raiz, p + "sheetViews", kOrdenHoja);
    pugi::xml_node vista = hijo(vistas, "sheetView");
    // A missing view is created with workbookViewId 0.
    if (!vista) {
        vista = vistas.prepend_child((p + "sheetView").c_str());
        vista.append_attribute("workbookViewId").set_value(0);
    }
    fijarAtributo(vista, "tabSelected", "1");
    // Any earlier selections are replaced by one selection.
    quitarHijos(vista, "selection");
    const pugi::xml_node panel = hijo(vista, "pane");
    // A selection follows the pane in schema order and names the pane that is active, or topLeft
    // when the pane does not say.
    pugi::xml_node sel = panel ? vista.insert_child_after((p + "selection").c_str(), panel)
                               : vista.prepend_child((p + "selection").c_str());
    if (panel)
        sel.append_attribute("pane").set_value(
            panel.attribute("activePane") ? panel.attribute("activePane").value() : "topLeft");
    const std::string r = referencia(ref).toStdString();
    sel.append_attribute("activeCell").set_value(r.c_str());
    sel.append_attribute("sqref").set_value(r.c_str());
    activada_ = true;
}

void Hoja::proteger(const QString& clave) {
    pugi::xml_node raiz = hoja_.document_element();
    // Replaced whole: the legacy hash must not be mixed with SHA-512 attributes.
    quitarHijos(raiz, "sheetProtection");
    pugi::xml_node pr = insertarEnOrden(raiz, prefijoDe(raiz) + "sheetProtection", kOrdenHoja);
    if (!clave.isEmpty()) // an empty password is no password at all
        pr.append_attribute("password").set_value(Libro::hashClave(clave).toLatin1().constData());
    // Protects the sheet's cells, objects and scenarios.
    pr.append_attribute("sheet").set_value(1);
    pr.append_attribute("objects").set_value(1);
    pr.append_attribute("scenarios").set_value(1);
}

// ---- saving ----

bool prepararOtraHoja(pugi::xml_document& doc, bool deseleccionar, bool& formulas) {
    // For a sheet not edited through Hoja: cached formula results are stripped and, when asked,
    // the tab is unselected. The return value tells whether the tree changed, and `formulas` tells
    // whether the sheet holds formulas.
    formulas = quitarResultados(hijo(doc.document_element(), "sheetData"), nullptr);
    bool cambiada = formulas;
    if (deseleccionar) {
        pugi::xml_node vistas = hijo(doc.document_element(), "sheetViews");
        for (pugi::xml_node v = vistas.first_child(); v; v = v.next_sibling())
            if (es(v, "sheetView") && v.remove_attribute("tabSelected"))
                cambiada = true;
    }
    return cambiada;
}

} // namespace formatos::libro
