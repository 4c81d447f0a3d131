/*
 * Inflates one zip entry bit by bit and hands out the children of its first container element in
 * runs of complete elements, each run parsed as a pugixml fragment. abrir checks the declared size
 * and opens the entry. Each call to siguiente then reads 64 KiB at a time through leerMas: first
 * until buscarContenedor finds the container's start tag and its prefix, then until explorar finds
 * where the complete elements end. Only the bytes up to that cut are parsed, and the rest stays in
 * buf_ for the next call. Bounds on the declared size, memory, total tags and buffered bytes end
 * the walk through excedido, which sets limite_.
 */
#include "formats/libro/Trozos.h"

#include "formats/HojaXlsx.h"
#include "formats/ListaProblemas.h"
#include "formats/libro/Lectura.h"
#include "formats/libro/Xml.h"

#include <cstring>

namespace formatos::libro {

namespace {

// Bytes asked of zip_fread per read. It is also the buffer size past which buscarContenedor trims
// what it has searched.
constexpr std::size_t kTrozo = 64 * 1024;

} // namespace

// Sizes and names are stored before the bound check, so avance works even when the part is
// rejected. A part over `maximo` is refused without inflating a byte.
bool Trozos::abrir(zip_t* zip, zip_uint64_t indice, zip_uint64_t tamano, zip_uint64_t maximo,
                   const char* contenedor, const char* elemento, const char* nombre,
                   QString& error) {
    tamano_ = tamano;
    contenedor_ = contenedor;
    elemento_ = elemento;
    nombre_ = nombre;
    if (tamano > maximo)
        return excedido(
            error,
            QStringLiteral("mide más de %1 sin comprimir; el máximo es %1").arg(megas(maximo)));
    archivo_ = zip_fopen_index(zip, indice, 0);
    if (!archivo_) {
        error = QStringLiteral("no se puede descomprimir");
        return false;
    }
    return true;
}

// Nulls archivo_ so that the destructor, after an explicit cerrar, does not close the entry twice.
void Trozos::cerrar() {
    if (archivo_)
        zip_fclose(archivo_);
    archivo_ = nullptr;
}

// Each pass of the loop either returns or reads one more chunk at the bottom.
bool Trozos::siguiente(pugi::xml_document& doc, QString& error) {
    for (;;) {
        if (estado_ == Estado::Fin)
            return false;
        if (estado_ == Estado::Buscando) {
            // The state has changed to Dentro or Fin, so the loop looks again without reading.
            if (buscarContenedor())
                continue;
            // An entry that ends without the container gives no pieces and no error.
            if (agotado_) {
                estado_ = Estado::Fin;
                return false;
            }
        } else {
            // Only the new part is searched, so a long element costs no rescans.
            std::size_t corte = std::string::npos;
            // Scanning starts kSolape bytes before what was already scanned, so a tag cut at the
            // previous end of the buffer is seen whole. With revisado_ at 1000, the scan starts at
            // 936.
            const bool ultimo = explorar(revisado_ > kSolape ? revisado_ - kSolape : 0, corte);
            if (corte != std::string::npos) {
                const MedidaXml medida = medirXml(buf_.data(), corte);
                if (medida.memoria > kMaximoMemoriaXml)
                    return excedido(error, QStringLiteral("tiene XML que necesitaría más de %1 de "
                                                          "memoria para leerse; el máximo es %1")
                                               .arg(megas(kMaximoMemoriaXml)));
                // Time goes with the tags parsed and walked more than with the bytes.
                etiquetas_ += medida.etiquetas;
                // etiquetas_ adds up over every piece, so the bound covers the whole part.
                if (etiquetas_ > HojaXlsx::kMaximoEtiquetas)
                    return excedido(error, QStringLiteral("tiene más de %1 de etiquetas "
                                                          "XML; el máximo es %1")
                                               .arg(cantidad(HojaXlsx::kMaximoEtiquetas)));
                // parse_fragment accepts several sibling elements with no single root. load_buffer
                // copies the bytes, so buf_ can be cut afterwards.
                const pugi::xml_parse_result r = doc.load_buffer(
                    buf_.data(), corte, kOpcionesXml | pugi::parse_fragment, pugi::encoding_utf8);
                if (!r) {
                    error = QStringLiteral("el contenido no es XML válido");
                    return false;
                }
                // The container's end tag has been reached: whatever follows it in the entry is
                // never inflated.
                if (ultimo) {
                    estado_ = Estado::Fin;
                    buf_.clear();
                    cerrar();
                } else {
                    // The bytes after the cut, a start of an element or nothing, stay in buf_ for
                    // the next call.
                    buf_.erase(0, corte);
                }
                revisado_ = buf_.size();
                return true;
            }
            revisado_ = buf_.size();
            // The stream ended inside the container. This is reported as damage, not as a bound.
            if (agotado_) {
                error = QStringLiteral("el contenido está incompleto");
                return false;
            }
            // An element too long to end within this bound never yields a cut and would keep
            // growing buf_.
            if (buf_.size() > HojaXlsx::kMaximoElemento)
                return excedido(error,
                                QStringLiteral("tiene %1 de más de %2; el máximo es %2")
                                    .arg(QLatin1String(nombre_), megas(HojaXlsx::kMaximoElemento)));
        }
        if (!leerMas(error))
            return false;
    }
}

// Always false, so callers can return its result. limite_ lets them tell a bound from damage.
bool Trozos::excedido(QString& error, const QString& motivo) {
    error = motivo;
    limite_ = true;
    return false;
}

bool Trozos::leerMas(QString& error) {
    if (!archivo_) {
        error = QStringLiteral("no se puede descomprimir");
        return false;
    }
    const std::size_t antes = buf_.size();
    // buf_ grows by a whole chunk for zip_fread to write into, then shrinks to the bytes that
    // actually came.
    buf_.resize(antes + kTrozo);
    const zip_int64_t n = zip_fread(archivo_, buf_.data() + antes, kTrozo);
    if (n < 0) {
        buf_.resize(antes);
        error = QStringLiteral("no se pudo descomprimir (el archivo está dañado o incompleto)");
        return false;
    }
    buf_.resize(antes + std::size_t(n));
    leidos_ += zip_uint64_t(n);
    // A read of zero bytes marks the end of the stream.
    agotado_ = n == 0;
    // The directory's size is checked by libzip only at the end: a stream that inflates
    // past it is stopped here, before it is parsed.
    if (leidos_ > tamano_) {
        error = QStringLiteral("no se pudo descomprimir (el archivo está dañado o incompleto)");
        return false;
    }
    return true;
}

// memchr jumps from one '<' to the next. Each end or start tag of an element moves corte, so the
// last one wins. In "<row r=\"1\"/><row r=\"2\">…", the start tag at 0 is ignored, and the second
// sets corte before itself, so the piece is the first row.
bool Trozos::explorar(std::size_t desde, std::size_t& corte) const {
    const char* datos = buf_.data();
    const std::size_t n = buf_.size();
    for (std::size_t i = desde; i < n; ++i) {
        const void* p = std::memchr(datos + i, '<', n - i);
        if (!p)
            break;
        i = std::size_t(static_cast<const char*>(p) - datos);
        if (coincide(i, cierreContenedor_)) {
            corte = i;
            return true;
        }
        if (coincide(i, cierreElemento_)) {
            corte = i + cierreElemento_.size();
        } else if (i > 0 && coincide(i, aperturaElemento_)) {
            const std::size_t despues = i + aperturaElemento_.size();
            // The name must be followed by a space, '/' or '>', so "<rows" does not count as
            // "<row". A tag at the very end is left for the next pass, which the overlap rescans.
            if (despues < n && std::strchr(" \t\r\n/>", datos[despues]))
                corte = i;
        }
    }
    return false;
}

// The caller has already found '<' at `i`, so byte 0 needs no early test.
bool Trozos::coincide(std::size_t i, const std::string& patron) const {
    return buf_.size() - i >= patron.size() && buf_[i + 1] == patron[1] &&
           buf_[i + 2] == patron[2] &&
           std::memcmp(buf_.data() + i, patron.data(), patron.size()) == 0;
}

// For "<x:sheetData>", the walk back over name characters gives the prefix "x:", and the patterns
// "<x:row", "</x:row>" and "</x:sheetData>". A '<' before the name and a delimiter after it are
// required, so text or a longer name is passed over.
bool Trozos::buscarContenedor() {
    std::size_t i = 0;
    while ((i = buf_.find(contenedor_, i)) != std::string::npos) {
        const std::size_t despues = i + contenedor_.size();
        std::size_t inicio = i;
        if (inicio > 0 && buf_[inicio - 1] == ':') {
            --inicio;
            while (inicio > 0 && caracterDeNombre(buf_[inicio - 1]))
                --inicio;
        }
        const bool abre = inicio > 0 && buf_[inicio - 1] == '<';
        if (abre && despues < buf_.size() && std::strchr(" \t\r\n/>", buf_[despues])) {
            const std::size_t mayor = buf_.find('>', despues);
            // The start tag goes on past the buffer.
            if (mayor == std::string::npos)
                return false; // the tag goes on in the next piece
            const std::string prefijo = buf_.substr(inicio, i - inicio);
            aperturaElemento_ = "<" + prefijo + elemento_;
            cierreElemento_ = "</" + prefijo + elemento_ + ">";
            cierreContenedor_ = "</" + prefijo + contenedor_ + ">";
            // A self-closing container, such as "<sheetData/>", has no elements.
            estado_ = buf_[mayor - 1] == '/' ? Estado::Fin : Estado::Dentro;
            // Everything through '>' is dropped, so buf_ starts inside the container and is
            // scanned from 0.
            buf_.erase(0, mayor + 1);
            revisado_ = 0;
            return true;
        }
        // The name ends the buffer, so what follows it cannot be known yet.
        if (abre && despues >= buf_.size())
            return false;
        i = despues;
    }
    // What comes before the container is not needed; keep only what may start its tag.
    if (buf_.size() > kTrozo)
        buf_.erase(0, buf_.size() - kSolape);
    return false;
}

} // namespace formatos::libro
