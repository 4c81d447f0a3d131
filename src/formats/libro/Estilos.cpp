/*
 * Derives cell formats from the style sheet loaded into doc_. preparar finds or creates the fonts,
 * borders and cellXfs lists and indexes their elements. conBordes and enNegrita then copy a
 * format's border or font, change the copy, and append a new xf that points at it. A copy whose
 * serialized text matches an existing element is dropped in favour of that element, and each
 * (format, change) pair is remembered in derivados_, so repeated calls return the same index.
 * Until preparar succeeds, the other methods return their input or defaults.
 */
#include "formats/libro/Estilos.h"

#include "formats/Libro.h"
#include "formats/libro/Xml.h"

#include <algorithm>

namespace formatos::libro {

namespace {

// clang-format off
const OrdenHijos kOrdenEstilos = {
    "numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
    "tableStyles", "colors", "extLst"};
// clang-format on

// Key of a derived style: the original cell format and what was added to it.
constexpr unsigned kOpNegrita = 1u << 8;
// The format index fills the high 32 bits and the change the low ones. Bold uses bit 8, so it
// stays apart from any border mask held in bits 0 to 7; base() has already made xf non-negative.
inline std::uint64_t claveEstilo(int xf, unsigned op) {
    return (std::uint64_t(unsigned(xf)) << 32) | op;
}

// Appends `nuevo` to its list unless an identical element exists; returns its index.
int registrar(pugi::xml_node nuevo, pugi::xml_node lista, std::vector<pugi::xml_node>& v,
              std::unordered_map<std::string, int>& porTexto) {
    // `nuevo` must already be a child of `lista`. A duplicate is taken out of the list again and
    // the index of the element first registered with that text is returned, so the list and its
    // count attribute grow only for new content.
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

// Ranks a border's child elements in the order the schema gives them. "start" and "end" count as
// left and right, and an unknown name ranks 7, after all of them. conBordes uses the rank to
// insert a missing side in order.
int rangoLado(const char* local) {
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

} // namespace

bool Estilos::preparar() {
    pugi::xml_node raiz = doc_.document_element();
    if (!es(raiz, "styleSheet"))
        return false;
    // The prefix of the root is reused so that created lists share the part's namespace prefix.
    const std::string p = prefijoDe(raiz);
    nodoXfs_ = hijo(raiz, "cellXfs");
    nodoFuentes_ = hijo(raiz, "fonts");
    nodoLineas_ = hijo(raiz, "borders");
    if (!nodoFuentes_)
        nodoFuentes_ = insertarEnOrden(raiz, p + "fonts", kOrdenEstilos);
    if (!nodoLineas_)
        nodoLineas_ = insertarEnOrden(raiz, p + "borders", kOrdenEstilos);
    if (!nodoXfs_)
        nodoXfs_ = insertarEnOrden(raiz, p + "cellXfs", kOrdenEstilos);
    const auto reunir = [](pugi::xml_node padre, const char* local,
                           std::vector<pugi::xml_node>& v) {
        for (pugi::xml_node h = padre.first_child(); h; h = h.next_sibling())
            if (es(h, local))
                v.push_back(h);
    };
    reunir(nodoXfs_, "xf", xfs_);
    reunir(nodoFuentes_, "font", fuentes_);
    reunir(nodoLineas_, "border", lineas_);
    if (xfs_.empty()) // a cell format 0 always exists in practice; make sure it does here
        xfs_.push_back(nodoXfs_.append_child((p + "xf").c_str()));
    // Seeds the dedup maps with the elements already present; if two are identical, emplace keeps
    // the lower index.
    for (size_t i = 0; i < fuentes_.size(); ++i)
        fuentePorTexto_.emplace(serializarNodo(fuentes_[i]), int(i));
    for (size_t i = 0; i < lineas_.size(); ++i)
        lineaPorTexto_.emplace(serializarNodo(lineas_[i]), int(i));
    return true;
}

// `base` must be a valid index into xfs_. The count attribute is updated so that it matches the
// number of xf elements.
int Estilos::nuevoXf(int base, const char* atributo, int valor, const char* aplicar) {
    pugi::xml_node xf = nodoXfs_.append_copy(xfs_[size_t(base)]);
    fijarAtributo(xf, atributo, std::to_string(valor).c_str());
    fijarAtributo(xf, aplicar, "1");
    xfs_.push_back(xf);
    fijarAtributo(nodoXfs_, "count", std::to_string(xfs_.size()).c_str());
    modificados_ = true;
    return int(xfs_.size() - 1);
}

int Estilos::conBordes(int xf, unsigned lados) {
    if (!preparado())
        return xf;
    // An out-of-range format falls back to format 0, which preparar guarantees exists.
    xf = base(xf);
    const auto clave = claveEstilo(xf, lados);
    if (auto it = derivados_.find(clave); it != derivados_.end())
        return it->second;

    // A missing borderId reads as 0. An id outside the list gives a new empty border instead of a
    // copy.
    const int previa = xfs_[size_t(xf)].attribute("borderId").as_int();
    const std::string p = prefijoDe(nodoLineas_);
    pugi::xml_node linea = previa >= 0 && previa < int(lineas_.size())
                               ? nodoLineas_.append_copy(lineas_[size_t(previa)])
                               : nodoLineas_.append_child((p + "border").c_str());
    static const char* const nombres[] = {"left", "right", "top", "bottom"};
    static const unsigned bits[] = {bordes::Izquierdo, bordes::Derecho, bordes::Superior,
                                    bordes::Inferior};
    for (int i = 0; i < 4; ++i) {
        if (!(lados & bits[i]))
            continue;
        pugi::xml_node lado;
        pugi::xml_node siguiente;
        // Finds the side if it exists, otherwise the first element that ranks after it. For
        // example, when a border holds left, top and bottom and right is added: left ranks 0
        // (below 1), top ranks 2, so right goes before top.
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
        // The side's old children, such as a previous colour, are dropped so that it holds only
        // the thin line and the automatic colour.
        while (lado.first_child())
            lado.remove_child(lado.first_child());
        fijarAtributo(lado, "style", "thin");
        // indexed 64 is the automatic (system foreground) colour
        lado.append_child((p + "color").c_str()).append_attribute("indexed").set_value(64);
    }
    // Registered only after all sides are set, so deduplication compares the finished border.
    const int idLinea = registrar(linea, nodoLineas_, lineas_, lineaPorTexto_);
    const int nuevo = nuevoXf(xf, "borderId", idLinea, "applyBorder");
    derivados_.emplace(clave, nuevo);
    return nuevo;
}

int Estilos::enNegrita(int xf) {
    if (!preparado())
        return xf;
    xf = base(xf);
    const auto clave = claveEstilo(xf, kOpNegrita);
    if (auto it = derivados_.find(clave); it != derivados_.end())
        return it->second;
    const int previa = xfs_[size_t(xf)].attribute("fontId").as_int();
    const std::string p = prefijoDe(nodoFuentes_);
    pugi::xml_node fuente = previa >= 0 && previa < int(fuentes_.size())
                                ? nodoFuentes_.append_copy(fuentes_[size_t(previa)])
                                : nodoFuentes_.append_child((p + "font").c_str());
    pugi::xml_node b = hijo(fuente, "b");
    // Placed first among the font's children.
    if (!b)
        b = fuente.prepend_child((p + "b").c_str());
    b.remove_attribute("val"); // val="0" would mean not bold
    const int idFuente = registrar(fuente, nodoFuentes_, fuentes_, fuentePorTexto_);
    const int nuevo = nuevoXf(xf, "fontId", idFuente, "applyFont");
    derivados_.emplace(clave, nuevo);
    return nuevo;
}

Estilos::Letra Estilos::letra(int xf) const {
    Letra l;
    if (!preparado())
        return l;
    const pugi::xml_node x = xfs_[size_t(base(xf))];
    const int f = x.attribute("fontId").as_int();
    if (f >= 0 && f < int(fuentes_.size())) {
        const pugi::xml_node fuente = fuentes_[size_t(f)];
        if (const pugi::xml_node sz = hijo(fuente, "sz"))
            l.tamano = std::max(1.0, sz.attribute("val").as_double(11));
        const pugi::xml_node b = hijo(fuente, "b");
        // A <b> with no val attribute counts as bold.
        l.negrita = b && b.attribute("val").as_bool(true);
    }
    const pugi::xml_node alineacion = hijo(x, "alignment");
    // With no alignment element, both attributes read as false and 0.
    l.ajusta = alineacion.attribute("wrapText").as_bool();
    l.girada = alineacion.attribute("textRotation").as_int() != 0;
    return l;
}

} // namespace formatos::libro
