/*
 * pugixml helpers for editing workbook parts: inserting a child in a given order, setting
 * attributes, removing children by local name, serializing to a std::string, and decoding _xHHHH_
 * escapes in text. serializar, serializarNodo and anexarNodo all write through EscritorTexto as
 * raw UTF-8 with no indentation.
 */
#include "formats/libro/Xml.h"

namespace formatos::libro {

namespace {

// The position of a local name in `orden`, or -1 when it is not there.
int rango(const OrdenHijos& orden, const char* local) {
    for (size_t i = 0; i < orden.size(); ++i)
        if (orden[i] == local)
            return int(i);
    return -1;
}

struct EscritorTexto final : pugi::xml_writer {
    std::string& destino;
    explicit EscritorTexto(std::string& d) : destino(d) {}
    void write(const void* datos, size_t n) override {
        destino.append(static_cast<const char*>(datos), n);
    }
};

bool esHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

std::string prefijoDe(const pugi::xml_node& n) {
    const char* nombre = n.name();
    const char* p = std::strchr(nombre, ':');
    return p ? std::string(nombre, p + 1) : std::string();
}

// The new element goes before the first element child that ranks above it, or at the end. With
// orden {a, b, c} and children a and c, b goes before c. A name missing from orden ranks -1, so it
// goes before the first listed child.
pugi::xml_node insertarEnOrden(pugi::xml_node padre, const std::string& nombre,
                               const OrdenHijos& orden) {
    const int mio = rango(orden, nombreLocal(nombre.c_str()));
    for (pugi::xml_node c = padre.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (rango(orden, nombreLocal(c.name())) > mio)
            return padre.insert_child_before(nombre.c_str(), c);
    }
    return padre.append_child(nombre.c_str());
}

// An existing attribute gets the new value, so the attribute is never doubled.
void fijarAtributo(pugi::xml_node n, const char* nombre, const char* valor) {
    pugi::xml_attribute a = n.attribute(nombre);
    if (!a)
        a = n.append_attribute(nombre);
    a.set_value(valor);
}

void quitarHijos(pugi::xml_node padre, const char* local) {
    for (pugi::xml_node h = padre.first_child(); h;) {
        pugi::xml_node sig = h.next_sibling();
        if (es(h, local))
            padre.remove_child(h);
        h = sig;
    }
}

// `reserva` only preallocates the string.
std::string serializar(const pugi::xml_document& doc, size_t reserva) {
    std::string s;
    s.reserve(reserva);
    EscritorTexto w(s);
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return s;
}

std::string serializarNodo(const pugi::xml_node& n) {
    std::string s;
    anexarNodo(s, n);
    return s;
}

void anexarNodo(std::string& s, const pugi::xml_node& n) {
    EscritorTexto w(s);
    n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
}

// Matches seven characters: "_x", four hex digits, "_", as in "_x000D_". Characters above 127
// count as not hex.
bool esEscape(const QString& s, qsizetype i) {
    if (i + 7 > s.size() || s[i] != u'_' || s[i + 1] != u'x' || s[i + 6] != u'_')
        return false;
    for (int k = 2; k < 6; ++k)
        if (!esHex(char(s[i + k].unicode() < 128 ? s[i + k].unicode() : 0)))
            return false;
    return true;
}

QString decodificarEscapes(const QString& s) {
    // Text with no "_x" is returned as it is, with no copy made.
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (esEscape(s, i)) {
            // The four digits give one UTF-16 unit, and adding 6 plus the loop's step skips all
            // seven characters. So "a_x0041_b" becomes "aAb".
            r.append(QChar(char16_t(s.mid(i + 2, 4).toUShort(nullptr, 16))));
            i += 6;
        } else {
            r.append(s[i]);
        }
    }
    return r;
}

} // namespace formatos::libro
