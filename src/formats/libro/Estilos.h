#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The workbook's style sheet: cell formats derived from a cell's own with thin borders or bold
// added. Each derived format is made once, and identical fonts and borders are shared.
namespace formatos::libro {

class Estilos {
public:
    // The styles part, to be loaded before preparar().
    pugi::xml_document& documento() { return doc_; }
    // false when the part is not a style sheet.
    bool preparar();
    bool preparado() const { return bool(nodoXfs_); }

    // Index of the cell format `xf` with thin lines on the edges `lados` (bordes::*).
    int conBordes(int xf, unsigned lados);
    int enNegrita(int xf);

    // What the type of a cell format is like, for the height its text needs.
    struct Letra {
        double tamano = 11;
        bool negrita = false;
        bool ajusta = false; // text wrapped inside the cell
        bool girada = false; // text turned: its lines run along the row's height
    };
    Letra letra(int xf) const;

    bool modificados() const { return modificados_; }

private:
    int base(int xf) const { return xf < 0 || xf >= int(xfs_.size()) ? 0 : xf; }
    int nuevoXf(int base, const char* atributo, int valor, const char* aplicar);

    pugi::xml_document doc_;
    std::vector<pugi::xml_node> xfs_, fuentes_, lineas_;
    pugi::xml_node nodoXfs_, nodoFuentes_, nodoLineas_;
    std::unordered_map<std::string, int> lineaPorTexto_, fuentePorTexto_;
    // (original format, what was added) -> derived format
    std::unordered_map<std::uint64_t, int> derivados_;
    bool modificados_ = false;
};

} // namespace formatos::libro
