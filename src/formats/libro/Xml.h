#pragma once

#include <QString>

#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// XML helpers of the workbook layer. Parts may give their elements a namespace prefix, so
// elements are matched by local name.
namespace formatos::libro {

constexpr unsigned kOpcionesLectura =
    pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_declaration;

// Inline: they run for every row and cell of a sheet.
inline const char* nombreLocal(const char* nombre) {
    const char* p = std::strchr(nombre, ':');
    return p ? p + 1 : nombre;
}

inline bool es(const pugi::xml_node& n, const char* local) {
    if (n.type() != pugi::node_element)
        return false;
    // Most names have no prefix: one comparison then decides.
    const char* nombre = n.name();
    if (std::strcmp(nombre, local) == 0)
        return true;
    const char* p = std::strchr(nombre, ':');
    return p && std::strcmp(p + 1, local) == 0;
}

inline pugi::xml_node hijo(const pugi::xml_node& padre, const char* local) {
    for (pugi::xml_node c = padre.first_child(); c; c = c.next_sibling())
        if (es(c, local))
            return c;
    return {};
}

inline bool terminaEn(std::string_view s, std::string_view fin) {
    return s.size() >= fin.size() && s.substr(s.size() - fin.size()) == fin;
}

// "x:" for <x:worksheet>, empty without a prefix.
std::string prefijoDe(const pugi::xml_node& n);

// The schema's order of an element's children; a child out of place makes Excel offer a repair.
using OrdenHijos = std::vector<std::string_view>;

// Inserts a new child where the schema's sequence puts it.
pugi::xml_node insertarEnOrden(pugi::xml_node padre, const std::string& nombre,
                               const OrdenHijos& orden);

void fijarAtributo(pugi::xml_node n, const char* nombre, const char* valor);

// Removes every child element with that local name.
void quitarHijos(pugi::xml_node padre, const char* local);

std::string serializar(const pugi::xml_document& doc, size_t reserva = 0);
std::string serializarNodo(const pugi::xml_node& n);
// Appends the node's XML to `s`.
void anexarNodo(std::string& s, const pugi::xml_node& n);

// Whether s[i..i+6] is a _xHHHH_ escape, the spreadsheet's form of characters XML cannot hold.
bool esEscape(const QString& s, qsizetype i);
// Undoes the _xHHHH_ escapes.
QString decodificarEscapes(const QString& s);

} // namespace formatos::libro
