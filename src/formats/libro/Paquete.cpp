/*
 * Opens a workbook zip read-only, checks its entries, reads its parts by name into strings or
 * pugixml documents, and writes a copy with some parts replaced or left out. Paquete keeps the
 * libzip handle that abrir sets in zip_ until it is destroyed, and leer, cargar, tiposSin and
 * guardarComo all read through that handle. cargar is built on leer, and tiposSin on cargar. The
 * free functions turn relationship targets into part names: relacionesDe names the .rels part of a
 * part, and carpetaDe gives the folder that relaciones hands to resolverDestino.
 */
#include "formats/libro/Paquete.h"

#include "formats/RutaZip.h"
#include "formats/libro/Lectura.h"
#include "formats/libro/Xml.h"

#include <QFile>

#include <zip.h>

namespace formatos::libro {

namespace {

// 512 MiB, the bound that leer hands to leerEntera for every part it reads.
constexpr zip_uint64_t kTamanoMaximoParte = 512u * 1024u * 1024u;
// Level 3 packs a big sheet about as well as 6 in half the time.
constexpr int kNivelCompresion = 3;

// Turns a libzip error code into a Spanish message for the user, grouping codes by what went
// wrong. Any code not listed is reported with its number.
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
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return QStringLiteral("no se pudo leer la plantilla del disco");
    case ZIP_ER_OPNOTSUPP:
    case ZIP_ER_RDONLY:
        return QStringLiteral("el destino no admite escribir un libro (¿un dispositivo o un "
                              "archivo de solo lectura?)");
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_INCONS:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("la plantilla está dañada");
    default:
        return QStringLiteral("falló el armado del libro (código interno %1 de la biblioteca "
                              "de compresión)")
            .arg(codigo);
    }
}

} // namespace

// zip_discard releases the archive without writing anything, which fits a handle opened read-only.
Paquete::~Paquete() {
    if (zip_)
        zip_discard(zip_);
}

Paquete::Apertura Paquete::abrir(const QString& ruta) {
    int codigo = 0;
    // When the archive opens, zip_ is kept even if revisarEntradas then finds a reason. So after
    // Alterado, abierto() is still true and motivo() holds the reason.
    zip_ = zip_open(rutaParaZip(ruta).constData(), ZIP_RDONLY, &codigo);
    if (zip_) {
        motivo_ = revisarEntradas(zip_);
        return motivo_.isEmpty() ? Apertura::Bien : Apertura::Alterado;
    }
    // Here zip_ is null. Only an open or read failure counts as NoLegible; every other libzip code
    // is taken to mean the file is not a usable zip.
    return codigo == ZIP_ER_OPEN || codigo == ZIP_ER_READ ? Apertura::NoLegible : Apertura::NoEsZip;
}

bool Paquete::leer(const std::string& parte, std::string& datos) const {
    zip_stat_t st;
    zip_stat_init(&st);
    // ZIP_FL_NOCASE finds the entry whatever its case. The index bit is checked because st.index
    // is only meaningful when libzip filled it in.
    if (zip_stat(zip_, parte.c_str(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_INDEX))
        return false;
    QString motivo;
    // The reason from leerEntera is dropped: leer reports only success or failure.
    return leerEntera(zip_, st.index, kTamanoMaximoParte, datos, motivo);
}

Paquete::Lectura Paquete::cargar(const std::string& parte, pugi::xml_document& doc) const {
    std::string datos;
    if (!leer(parte, datos))
        return Lectura::Falta;
    // The XML is measured before it is parsed, so a part whose tree would need more than
    // kMaximoMemoriaXml is never built. It is reported as NoEsXml, the same as malformed XML.
    if (medirXml(datos.data(), datos.size()).memoria > kMaximoMemoriaXml)
        return Lectura::NoEsXml;
    if (!doc.load_buffer(datos.data(), datos.size(), kOpcionesLectura, pugi::encoding_utf8))
        return Lectura::NoEsXml;
    return Lectura::Bien;
}

bool Paquete::tiposSin(const std::string& parte, std::string& salida) const {
    pugi::xml_document tipos;
    if (cargar(kTiposContenido, tipos) != Lectura::Bien)
        return false;
    pugi::xml_node t = tipos.document_element();
    // PartName values start at the package root with "/", and part names here do not. So
    // "xl/calcChain.xml" is compared, ignoring case, with "/xl/calcChain.xml".
    const QString buscada = QString::fromStdString("/" + parte);
    for (pugi::xml_node o = t.first_child(); o;) {
        // The next sibling is taken before any removal, so the walk can go on after o is removed.
        pugi::xml_node sig = o.next_sibling();
        if (es(o, "Override") && QString::fromUtf8(o.attribute("PartName").value())
                                         .compare(buscada, Qt::CaseInsensitive) == 0)
            t.remove_child(o);
        o = sig;
    }
    salida = serializar(tipos);
    return true;
}

bool Paquete::guardarComo(const QString& destino, const std::map<std::string, std::string>& cambios,
                          const std::string& omitida, QString& causa) const {
    std::map<QString, const std::string*> porNombre;
    for (const auto& [nombre, texto] : cambios)
        porNombre[QString::fromStdString(nombre).toLower()] = &texto;
    const QString omitidaLower = QString::fromStdString(omitida).toLower();

    int codigo = 0;
    // ZIP_TRUNCATE starts the destination empty even if a file is already there.
    zip_t* salida = zip_open(rutaParaZip(destino).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!salida) {
        causa = mensajeZip(codigo);
        return false;
    }
    // The error is read from salida before zip_discard frees it. Discarding writes nothing to the
    // destination.
    const auto fallar = [&] {
        causa = mensajeZip(zip_error_code_zip(zip_get_error(salida)));
        zip_discard(salida);
        return false;
    };
    // Entries are visited in the package's order, so the copy keeps that order. A name in
    // `cambios` that is not already in the package is never added.
    const zip_int64_t n = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // ZIP_FL_ENC_RAW here and in zip_file_add keeps each name's bytes exactly as stored.
        const char* nombre = zip_get_name(zip_, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!nombre)
            continue;
        const QString clave = QString::fromUtf8(nombre).toLower();
        // An empty `omitida` leaves out nothing.
        if (!omitida.empty() && clave == omitidaLower)
            continue;
        zip_source_t* fuente = nullptr;
        const auto it = porNombre.find(clave);
        if (it != porNombre.end())
            fuente = zip_source_buffer(salida, it->second->data(), it->second->size(), 0);
        else
            fuente = zip_source_zip(salida, zip_, zip_uint64_t(i), 0, 0, -1);
        const zip_int64_t idx = fuente ? zip_file_add(salida, nombre, fuente, ZIP_FL_ENC_RAW) : -1;
        if (idx < 0) {
            if (fuente)
                zip_source_free(fuente);
            return fallar();
        }
        // Only replaced parts get DEFLATE at kNivelCompresion. Entries copied from the package are
        // left to libzip.
        if (it != porNombre.end())
            zip_set_file_compression(salida, zip_uint64_t(idx), ZIP_CM_DEFLATE, kNivelCompresion);
    }
    // All writing happens in zip_close. If it fails the archive stays open, so fallar still has to
    // discard it.
    if (zip_close(salida) != 0)
        return fallar();
    return true;
}

// Each Relationship child becomes one Relacion, and its Target is resolved against `carpeta`. An
// attribute that is missing reads as "". External targets also go through resolverDestino.
std::vector<Relacion> relaciones(const pugi::xml_document& rels, const std::string& carpeta) {
    std::vector<Relacion> r;
    for (pugi::xml_node n : rels.document_element().children())
        if (es(n, "Relationship"))
            r.push_back({n.attribute("Id").value(), n.attribute("Type").value(),
                         resolverDestino(carpeta, n.attribute("Target").value()),
                         std::strcmp(n.attribute("TargetMode").value(), "External") == 0});
    return r;
}

void quitarRelaciones(pugi::xml_document& rels, std::string_view tipo) {
    pugi::xml_node raiz = rels.document_element();
    for (pugi::xml_node r = raiz.first_child(); r;) {
        pugi::xml_node sig = r.next_sibling();
        // The match is on the end of Type, so any namespace before the suffix is accepted.
        if (es(r, "Relationship") && terminaEn(r.attribute("Type").value(), tipo))
            raiz.remove_child(r);
        r = sig;
    }
}

// A target starting with "/" is taken from the package root; any other target is appended to
// `carpeta`. Empty and "." segments are dropped, and ".." drops the previous one, or nothing at
// the root, so the result never climbs above the root. For example, "xl/worksheets/" with
// "../drawings/d1.xml" gives xl, worksheets, a pop, drawings, d1.xml, which is
// "xl/drawings/d1.xml".
std::string resolverDestino(const std::string& carpeta, const std::string& destino) {
    const std::string ruta =
        !destino.empty() && destino[0] == '/' ? destino.substr(1) : carpeta + destino;
    std::vector<std::string> partes;
    size_t ini = 0;
    // The `<=` lets the last segment, which has no "/" after it, be read: find gives npos, min
    // turns that into size(), and ini becomes size()+1.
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

std::string carpetaDe(const std::string& parte) {
    const size_t i = parte.rfind('/');
    // The trailing "/" is kept so resolverDestino can append a target directly. A part at the root
    // gives "".
    return i == std::string::npos ? std::string() : parte.substr(0, i + 1);
}

// A part at the root, such as "workbook.xml", gives "_rels/workbook.xml.rels".
std::string relacionesDe(const std::string& parte) {
    const size_t i = parte.rfind('/');
    return i == std::string::npos
               ? "_rels/" + parte + ".rels"
               : parte.substr(0, i + 1) + "_rels/" + parte.substr(i + 1) + ".rels";
}

} // namespace formatos::libro
