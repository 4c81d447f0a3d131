#pragma once

#include <QString>

#include <pugixml.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct zip;

// The zip package of a workbook: its parts by name, the relationships between them, and a copy
// written with some parts replaced.
namespace formatos::libro {

constexpr const char* kTiposContenido = "[Content_Types].xml";

class Paquete {
public:
    Paquete() = default;
    ~Paquete();
    Paquete(const Paquete&) = delete;
    Paquete& operator=(const Paquete&) = delete;

    // Alterado: a zip whose entries cannot be trusted (see revisarEntradas); motivo() says why.
    enum class Apertura { Bien, NoLegible, NoEsZip, Alterado };
    Apertura abrir(const QString& ruta);
    QString motivo() const { return motivo_; }
    bool abierto() const { return zip_ != nullptr; }

    // Part names compare without regard to case. A part is read to the end of its stream, so
    // one that inflates to more or less than the directory claims is not read.
    bool leer(const std::string& parte, std::string& datos) const;
    enum class Lectura { Bien, Falta, NoEsXml };
    Lectura cargar(const std::string& parte, pugi::xml_document& doc) const;

    // [Content_Types].xml without the override of `parte`; false when it cannot be read.
    bool tiposSin(const std::string& parte, std::string& salida) const;

    // Writes every part to `destino`, `cambios` (name -> content) instead of the package's and
    // without `omitida`. libzip writes beside the destination and renames on closing, so a
    // failure leaves no file. false + `causa` in Spanish on failure.
    bool guardarComo(const QString& destino, const std::map<std::string, std::string>& cambios,
                     const std::string& omitida, QString& causa) const;

private:
    struct zip* zip_ = nullptr;
    QString motivo_;
};

struct Relacion {
    std::string id;
    std::string tipo;
    std::string parte; // target resolved to a part name
    bool externa = false;
};

// The relationships of a part; `carpeta` is the folder of the part that owns them.
std::vector<Relacion> relaciones(const pugi::xml_document& rels, const std::string& carpeta);
// Removes the relationships whose type ends in `tipo` ("/calcChain").
void quitarRelaciones(pugi::xml_document& rels, std::string_view tipo);

// Resolves a relationship target against the folder of the part that owns it.
std::string resolverDestino(const std::string& carpeta, const std::string& destino);
// "xl/workbook.xml" -> "xl/".
std::string carpetaDe(const std::string& parte);
// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string relacionesDe(const std::string& parte);

} // namespace formatos::libro
