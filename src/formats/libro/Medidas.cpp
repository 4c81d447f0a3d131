// The worksheet's rows and columns: inserting and hiding rows, and the widths and heights that
// keep every word of a wrapped text whole on paper.
#include "formats/libro/Hoja.h"

#include "formats/libro/Estilos.h"
#include "formats/libro/Xml.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace formatos::libro {

namespace {

// Widths of Calibri's characters in thousandths of the type size (Carlito has the same).
// Accented letters count as their base letter; anything else as a wide capital.
int anchoCaracter(char16_t ch) {
    static const short minusculas[26] = {479, 525, 423, 525, 498, 305, 471, 525, 229,
                                         239, 455, 229, 799, 525, 527, 525, 525, 349,
                                         391, 335, 525, 452, 715, 433, 453, 395};
    static const short mayusculas[26] = {579, 544, 533, 615, 488, 459, 631, 623, 252,
                                         319, 520, 420, 855, 646, 662, 517, 673, 543,
                                         459, 487, 642, 567, 890, 519, 487, 468};
    // The range covers Latin-1 Supplement and Latin Extended-A. A letter such as 'é' decomposes
    // into 'e' plus a combining mark, and its first code unit is kept. Characters without a
    // decomposition map to themselves, so they fall through to the tables or the default below.
    if (ch >= 0xC0 && ch < 0x180) {
        // Latin letters with accents measure as their base letter; looked up once.
        static const auto base = [] {
            std::array<char16_t, 0xC0> b{};
            for (char16_t c = 0xC0; c < 0x180; ++c) {
                const QString d = QChar(c).decomposition();
                b[c - 0xC0] = d.isEmpty() ? c : d.at(0).unicode();
            }
            return b;
        }();
        ch = base[ch - 0xC0];
    }
    if (ch >= u'a' && ch <= u'z')
        return minusculas[ch - u'a'];
    if (ch >= u'A' && ch <= u'Z')
        return mayusculas[ch - u'A'];
    if (ch >= u'0' && ch <= u'9')
        return 507;
    switch (ch) {
    case u' ':
        return 226;
    case u'.':
    case u',':
    case u':':
    case u';':
    case u'\'':
    case u'!':
    case u'|':
        return 260;
    case u'-':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case 0xB0: // °
        return 310;
    case u'/':
        return 386;
    case 0xB2: // ² and ³
    case 0xB3:
        return 350;
    default:
        return 650;
    }
}

} // namespace

// Every run of digits counts as a row number; all other characters are copied. Example: "C18:E18"
// with desde 10 and k 3 becomes "C21:E21", and "$A$1:$G$75" becomes "$A$1:$G$78".
std::string desplazarFilas(std::string_view rango, int desde, int k) {
    std::string out;
    out.reserve(rango.size() + 4);
    for (size_t i = 0; i < rango.size();) {
        if (rango[i] < '0' || rango[i] > '9') {
            out += rango[i++];
            continue;
        }
        long n = 0;
        while (i < rango.size() && rango[i] >= '0' && rango[i] <= '9')
            n = std::min(n * 10 + (rango[i++] - '0'), 100000000L);
        // A shifted row is capped at 1048576, the same last row ocultarFilas stops at.
        out += std::to_string(n >= desde ? std::min(n + k, 1048576L) : n);
    }
    return out;
}

int lineasTexto(QStringView texto, double ancho, double tamano) {
    // The limit is in thousandths of the type size, the units anchoCaracter returns. Example: 50
    // points at 10-point type gives 5000.
    const double limite = std::max(1.0, ancho * 1000.0 / tamano);
    const double espacio = anchoCaracter(u' ');
    int lineas = 1;
    double linea = 0; // width of the line so far
    double palabra = 0;
    const auto cerrarPalabra = [&] {
        // Consecutive spaces leave palabra at 0, so they add neither width nor lines.
        if (palabra <= 0)
            return;
        // A word joins the current line with its space only if the line already holds something.
        // The first word on an empty line takes the else branch without starting a new line.
        if (linea > 0 && linea + espacio + palabra <= limite) {
            linea += espacio + palabra;
        } else {
            if (linea > 0)
                ++lineas;
            // Example: a 12000-unit word on a 5000 limit adds two lines and leaves 2000 on the
            // last one.
            for (linea = palabra; linea > limite; linea -= limite)
                ++lineas; // a word wider than the line goes on over the next ones
        }
        palabra = 0;
    };
    for (const QChar ch : texto) {
        if (ch == u' ') {
            cerrarPalabra();
        } else if (ch == u'\n') {
            cerrarPalabra();
            // A newline always starts a line, even when it follows an empty one. Empty text yields
            // 1.
            ++lineas;
            linea = 0;
        } else {
            palabra += anchoCaracter(ch.unicode());
        }
    }
    cerrarPalabra();
    return lineas;
}

// Row keys change, so the map is rebuilt. filas_ is walked in ascending order, and kept rows all
// lie below the shifted ones, so appending at the end keeps the new map ordered.
void Hoja::insertarFilas(int antesDe, int cuantas) {
    if (antesDe < 1 || cuantas < 1)
        return;
    // The cursor remembers a row number and nodes that this renumbering invalidates.
    olvidarCursor();
    std::map<int, pugi::xml_node> filas;
    char buf[24];
    for (const auto& [n, f] : filas_) {
        if (n < antesDe) {
            filas.emplace_hint(filas.end(), n, f);
            continue;
        }
        const int nueva = n + cuantas;
        fijarAtributo(f, "r", std::to_string(nueva).c_str());
        for (pugi::xml_node c = f.first_child(); c; c = c.next_sibling()) {
            if (!esCelda(c))
                continue;
            // Only the row part of each cell reference changes; the column is read back from the
            // old reference.
            escribirReferencia(buf, nueva, columnaReferencia(c.attribute("r").value()));
            fijarAtributo(c, "r", buf);
        }
        filas.emplace_hint(filas.end(), nueva, f);
    }
    filas_ = std::move(filas);
    // Merged areas are shifted with the same rule, so an area that straddles antesDe grows by
    // cuantas rows.
    for (pugi::xml_node u : hijo(hoja_.document_element(), "mergeCells").children())
        if (es(u, "mergeCell"))
            fijarAtributo(u, "ref",
                          desplazarFilas(u.attribute("ref").value(), antesDe, cuantas).c_str());
}

void Hoja::ocultarFilas(int desde, int hasta) {
    // Rows are created where missing, and the range is clamped to 1 through 1048576.
    for (int n = std::max(1, desde); n <= std::min(hasta, 1048576); ++n)
        fijarAtributo(fila(n, true), "hidden", "1");
}

namespace {

// A character is 7 pixels of the default type (0,75 point each) and the cell keeps a few pixels
// of margin, as the narrower of the two programs draws it.
double puntosDeColumna(double caracteres) {
    // Example: the default 8.43 characters gives (59.01 - 6) * 0.75 ≈ 39.76 points.
    // columnaDePuntos is its exact inverse.
    return (caracteres * 7 - 6) * 0.75;
}
double columnaDePuntos(double puntos) {
    return (puntos / 0.75 + 6) / 7;
}

} // namespace

// Spaces and newlines end a word. The widest sum of character widths is scaled from thousandths to
// points.
double anchoPalabraMasLarga(QStringView texto, double tamano) {
    double mayor = 0, palabra = 0;
    for (const QChar ch : texto) {
        if (ch == u' ' || ch == u'\n') {
            mayor = std::max(mayor, palabra);
            palabra = 0;
        } else {
            palabra += anchoCaracter(ch.unicode());
        }
    }
    return std::max(mayor, palabra) * tamano / 1000.0;
}

void Hoja::textosAjustados(int desde, int hasta, const Estilos& estilos, const VisitaTexto& f) {
    // Cells of merged areas are left out: their text has the width of the whole area.
    std::vector<std::array<int, 4>> uniones;
    // Only refs of the form "A:B" are read. Each area is stored as first row, last row, first
    // column, last column, which is the order unida checks.
    for (pugi::xml_node u : hijo(hoja_.document_element(), "mergeCells").children()) {
        const std::string_view ref = u.attribute("ref").value();
        const size_t dos = ref.find(':');
        if (!es(u, "mergeCell") || dos == std::string_view::npos)
            continue;
        const std::string a(ref.substr(0, dos)), b(ref.substr(dos + 1));
        const Celda ca = formatos::celda(a.c_str()), cb = formatos::celda(b.c_str());
        uniones.push_back({ca.fila, cb.fila, ca.columna, cb.columna});
    }
    const auto unida = [&](int fl, int c) {
        for (const auto& u : uniones)
            if (fl >= u[0] && fl <= u[1] && c >= u[2] && c <= u[3])
                return true;
        return false;
    };
    // The style lookup is done once per cell format index. Cells without "s" share index 0.
    std::unordered_map<int, Estilos::Letra> letras; // by cell format
    // Only rows present in filas_ within the range are visited, so callers can look those rows up
    // with at().
    for (auto it = filas_.lower_bound(desde); it != filas_.end() && it->first <= hasta; ++it) {
        // A hidden row is not printed.
        if (it->second.attribute("hidden").as_bool())
            continue;
        for (pugi::xml_node c = it->second.first_child(); c; c = c.next_sibling()) {
            if (!esCelda(c))
                continue;
            const int xf = c.attribute("s").as_int();
            auto [it2, nuevo] = letras.try_emplace(xf);
            if (nuevo)
                it2->second = estilos.letra(xf);
            const Estilos::Letra letra = it2->second;
            const pugi::xml_node cont =
                letra.ajusta && !letra.girada ? contenedorTexto(c) : pugi::xml_node();
            if (!cont)
                continue;
            const int col = columnaReferencia(c.attribute("r").value());
            if (unida(it->first, col))
                continue;
            const std::string bruto = textoCadena(cont);
            QString t = QString::fromUtf8(bruto.data(), qsizetype(bruto.size()));
            // The "_x" escapes are decoded only when the raw text contains them.
            if (bruto.find("_x") != std::string::npos)
                t = decodificarEscapes(t);
            // Bold type is about 5 % wider.
            f(it->first, col, t, letra.tamano, letra.tamano * (letra.negrita ? 1.05 : 1));
        }
    }
}

double Hoja::anchoDe(int columna) const {
    // A column beyond the known list, or one with width 0, takes the sheet's default width.
    return columna < int(anchoColumna_.size()) && anchoColumna_[size_t(columna)] > 0
               ? anchoColumna_[size_t(columna)]
               : anchoPredeterminado_;
}

void Hoja::ajustarAltos(int desde, int hasta, const Estilos& estilos) {
    std::map<int, double> necesarios; // row -> height its texts need
    textosAjustados(desde, hasta, estilos,
                    [&](int n, int col, const QString& t, double tamano, double tamanoAncho) {
                        const int lineas =
                            lineasTexto(t, puntosDeColumna(anchoDe(col)), tamanoAncho);
                        double& necesario = necesarios[n];
                        // One line of 11-point type takes 15 points, so 3 lines need 45 points.
                        // Each row keeps the most any of its texts needs.
                        necesario = std::max(necesario, lineas * tamano * 15 / 11);
                    });
    for (const auto& [n, necesario] : necesarios) {
        pugi::xml_node f = filas_.at(n);
        const double actual = f.attribute("ht").as_double(altoPredeterminado_);
        // Rows only grow, never shrink; the 0.01 tolerance avoids rewriting a row that already
        // fits.
        if (necesario > actual + 0.01) {
            char buf[32];
            // Heights are rounded up to a quarter point, e.g. 27.27 becomes 27.5. The buffer
            // leaves one byte for the terminator.
            const auto res = std::to_chars(buf, buf + sizeof buf - 1, std::ceil(necesario * 4) / 4);
            *res.ptr = '\0';
            fijarAtributo(f, "ht", buf);
            fijarAtributo(f, "customHeight", "1");
        }
    }
}

void Hoja::ensancharColumnas(int desde, int hasta, const Estilos& estilos) {
    std::map<int, double> necesarias; // column -> characters its widest word needs
    textosAjustados(desde, hasta, estilos,
                    [&](int, int col, const QString& t, double, double tamanoAncho) {
                        const double puntos = anchoPalabraMasLarga(t, tamanoAncho);
                        // A column widens only when its widest word overflows the current width.
                        // It takes the largest need over all rows, rounded up to a quarter
                        // character.
                        if (puntos > puntosDeColumna(anchoDe(col)))
                            necesarias[col] = std::max(necesarias[col], columnaDePuntos(puntos));
                    });
    for (const auto& [col, caracteres] : necesarias)
        fijarAncho(col, std::ceil(caracteres * 4) / 4);
}

void Hoja::fijarAncho(int columna, double caracteres) {
    pugi::xml_node raiz = hoja_.document_element();
    const std::string p = prefijoDe(raiz);
    pugi::xml_node cols = hijo(raiz, "cols");
    if (!cols)
        cols = insertarEnOrden(raiz, p + "cols", kOrdenHoja);
    char ancho[32];
    *std::to_chars(ancho, ancho + sizeof ancho - 1, caracteres).ptr = '\0';
    const auto numero = [](pugi::xml_node n, const char* nombre, int v) {
        fijarAtributo(n, nombre, std::to_string(v).c_str());
    };
    if (columna >= int(anchoColumna_.size()))
        anchoColumna_.resize(size_t(columna) + 1, 0);
    // The cached width is updated so that later anchoDe calls, such as in ajustarAltos, see the
    // new width.
    anchoColumna_[size_t(columna)] = caracteres;
    pugi::xml_node siguiente;
    // The <col> entries are taken as sorted by min. Ranges ending before the column are skipped,
    // and the first one starting after it marks where a new entry goes.
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
        if (!es(c, "col"))
            continue;
        const int minimo = c.attribute("min").as_int(), maximo = c.attribute("max").as_int();
        if (maximo < columna)
            continue;
        if (minimo > columna) {
            siguiente = c;
            break;
        }
        // The entry of a range is split, so the other columns keep their width and style.
        if (minimo < columna) {
            // Example: an entry 2..6 with column 4 leaves a copy 2..3 before it and a copy 5..6
            // after it, and becomes 4..4.
            numero(cols.insert_copy_before(c, c), "max", columna - 1);
            numero(c, "min", columna);
        }
        if (maximo > columna) {
            numero(cols.insert_copy_after(c, c), "min", columna + 1);
            numero(c, "max", columna);
        }
        fijarAtributo(c, "width", ancho);
        fijarAtributo(c, "customWidth", "1");
        return;
    }
    const std::string nombre = p + "col";
    // No entry covers the column, so a single-column entry is placed before the next range or at
    // the end.
    pugi::xml_node c = siguiente ? cols.insert_child_before(nombre.c_str(), siguiente)
                                 : cols.append_child(nombre.c_str());
    numero(c, "min", columna);
    numero(c, "max", columna);
    fijarAtributo(c, "width", ancho);
    fijarAtributo(c, "customWidth", "1");
}

void Hoja::igualarAltos(int desde, int hasta) {
    // All rows of the range take the tallest height among them. A row that is absent, or has no
    // "ht", counts as the default height.
    fijarAltos(desde, hasta, altoMayor(desde, hasta));
}

double Hoja::altoMayor(int desde, int hasta) const {
    double mayor = 0;
    for (int n = std::max(1, desde); n <= hasta; ++n) {
        const auto it = filas_.find(n);
        mayor = std::max(mayor, it == filas_.end()
                                    ? altoPredeterminado_
                                    : it->second.attribute("ht").as_double(altoPredeterminado_));
    }
    return mayor;
}

void Hoja::fijarAltos(int desde, int hasta, double alto) {
    char buf[32];
    *std::to_chars(buf, buf + sizeof buf - 1, alto).ptr = '\0';
    for (int n = std::max(1, desde); n <= hasta; ++n) {
        pugi::xml_node f = fila(n, true);
        // A row already holding exactly this explicit height is left untouched. Other rows,
        // created if needed, get the height and customHeight.
        if (f.attribute("ht").as_double(altoPredeterminado_) == alto && f.attribute("ht"))
            continue;
        fijarAtributo(f, "ht", buf);
        fijarAtributo(f, "customHeight", "1");
    }
}

} // namespace formatos::libro
