#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

struct zip;

// Reading a workbook package that may have been made to harm the reader: bounded entries,
// parts checked against the bytes they really inflate to, XML parsed only when its tree fits.
namespace formatos::libro {

// Entries a package may have; a workbook has a few dozen.
constexpr std::int64_t kMaximoEntradas = 10'000;
// What pugixml may take to parse one buffer (its copy, a node per tag, a record per attribute).
constexpr std::size_t kMaximoMemoriaXml = 96u * 1024u * 1024u;

// Why the package cannot be read as one workbook: more than kMaximoEntradas entries, or two
// entries of one name (without regard to case, as parts are looked up: which of the two a lookup
// finds is not defined, so a file could show one program one part and us another). Empty when
// sound.
QString revisarEntradas(zip* z);

// Reads the whole entry `indice`. Refuses one whose directory claims more than `maximo` bytes,
// and reads on to the end of its stream, so that a stream longer or shorter than it claims, or
// whose checksum fails, is refused too (the directory alone is not believed). false + `motivo`
// ("mide más de 32 MB sin comprimir; el máximo es 32 MB", "no se puede descomprimir").
bool leerEntera(zip* z, std::uint64_t indice, std::uint64_t maximo, std::string& datos,
                QString& motivo);

// What parsing `n` bytes of XML costs pugixml, counted without parsing: its tags (each '<'),
// and an upper bound of the bytes it may take whatever the content (a tag costs a node of 64
// bytes and may be followed by a text node, an attribute a record of 40, besides the parser's
// own copy of the text).
struct MedidaXml {
    std::size_t etiquetas = 0;
    std::size_t memoria = 0;
};
MedidaXml medirXml(const char* datos, std::size_t n);

// "32 MB": a byte count in whole megabytes, for the sentences that name a limit.
QString megas(std::uint64_t bytes);

} // namespace formatos::libro
