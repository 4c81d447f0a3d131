#pragma once

#include <QString>

#include <pugixml.hpp>
#include <zip.h>

#include <cstdint>
#include <string>

namespace formatos::libro {

// How the workbook's XML is parsed: a cell's text of blanks only is kept.
inline constexpr unsigned kOpcionesXml = pugi::parse_default | pugi::parse_ws_pcdata_single;

// Hands out, piece by piece, the complete <elemento> children of the first <contenedor> of a
// part (the <row>s of <sheetData>, the <si>s of <sst>), inflating only what the next piece
// needs. pugixml builds a whole tree, so each piece is parsed as a fragment of its own. The
// bytes really inflated are counted against the part's bound and its declared size.
class Trozos {
public:
    ~Trozos() { cerrar(); }

    // `nombre` is what one element is to the user ("una fila").
    bool abrir(zip_t* zip, zip_uint64_t indice, zip_uint64_t tamano, zip_uint64_t maximo,
               const char* contenedor, const char* elemento, const char* nombre, QString& error);

    void cerrar();

    double avance() const { return tamano_ ? double(leidos_) / double(tamano_) : 1.0; }
    // Whether the last failure was a bound rather than damage.
    bool limite() const { return limite_; }

    // The next piece in `doc`; false at the end, or with `error` set on a failure.
    bool siguiente(pugi::xml_document& doc, QString& error);

private:
    static constexpr std::size_t kSolape = 64;
    enum class Estado { Buscando, Dentro, Fin };

    bool excedido(QString& error, const QString& motivo);

    bool leerMas(QString& error);

    // One pass over buf_ from `desde`. true when the container's end tag is there, `corte` then
    // its position; else `corte` is where the complete elements end: after the last end tag of
    // one, or before the last start tag of one (an empty element has no end tag: <row r="9"/>);
    // npos when neither is there.
    bool explorar(std::size_t desde, std::size_t& corte) const;

    // Whether buf_ holds `patron` (three bytes or more) at `i`; two bytes compared first, since
    // nearly every tag in a sheet is some other one.
    bool coincide(std::size_t i, const std::string& patron) const;

    static bool caracterDeNombre(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    }

    // Finds the container's start tag, with whatever namespace prefix it has, and moves past it.
    bool buscarContenedor();

    zip_file_t* archivo_ = nullptr;
    zip_uint64_t tamano_ = 0;
    zip_uint64_t leidos_ = 0;
    std::uint64_t etiquetas_ = 0;
    bool limite_ = false;
    const char* nombre_ = "";
    bool agotado_ = false;
    Estado estado_ = Estado::Buscando;
    std::string buf_;
    std::size_t revisado_ = 0; // buf_ up to here holds no tag sought
    std::string contenedor_;
    std::string elemento_;
    std::string aperturaElemento_;
    std::string cierreElemento_;
    std::string cierreContenedor_;
};

} // namespace formatos::libro
