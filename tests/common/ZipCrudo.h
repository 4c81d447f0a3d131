#pragma once

// A zip written byte by byte, so that a test, a benchmark or a fuzz target can make the files
// libzip itself would refuse to write: two entries of one name, a directory whose sizes lie, a
// deflate stream of gigabytes built from one repeated piece. No ZIP64: sizes fit in 32 bits.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pruebas {

struct ParteZip {
    std::string nombre;
    QByteArray datos; // raw deflate stream when `deflate`, else the content itself
    bool deflate = true;
    std::uint32_t crc = 0;
    std::uint32_t tamano = 0; // inflated size, as the directory declares it
};

// A part holding `contenido`, deflated unless `comprimir` is false; crc and size true.
inline ParteZip parteZip(const std::string& nombre, const QByteArray& contenido,
                         bool comprimir = true) {
    ParteZip p{nombre, {}, comprimir, 0, std::uint32_t(contenido.size())};
    p.crc = std::uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(contenido.constData()), uInt(contenido.size())));
    if (!comprimir) {
        p.datos = contenido;
        return p;
    }
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    p.datos.resize(qsizetype(deflateBound(&z, uLong(contenido.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(contenido.constData()));
    z.avail_in = uInt(contenido.size());
    z.next_out = reinterpret_cast<Bytef*>(p.datos.data());
    z.avail_out = uInt(p.datos.size());
    deflate(&z, Z_FINISH);
    p.datos.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return p;
}

// A deflated part of `inicio`, `veces` copies of `pieza`, then `fin`, built without deflating
// every copy: after a full flush the compressor refers to nothing before it, so one piece's
// output may be repeated. Gigabytes of content cost a few megabytes and a fraction of a second.
inline ParteZip parteRepetida(const std::string& nombre, const QByteArray& inicio,
                              const QByteArray& pieza, std::uint32_t veces, const QByteArray& fin) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const auto comprimir = [&z](const QByteArray& entrada, int modo) {
        QByteArray salida(qsizetype(deflateBound(&z, uLong(entrada.size())) + 64), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entrada.constData()));
        z.avail_in = uInt(entrada.size());
        z.next_out = reinterpret_cast<Bytef*>(salida.data());
        z.avail_out = uInt(salida.size());
        deflate(&z, modo);
        salida.resize(salida.size() - qsizetype(z.avail_out));
        return salida;
    };
    const QByteArray a = comprimir(inicio, Z_FULL_FLUSH);
    const QByteArray b = comprimir(pieza, Z_FULL_FLUSH);
    const QByteArray c = comprimir(fin, Z_FINISH);
    deflateEnd(&z);

    const auto crcDe = [](const QByteArray& d) {
        return crc32(0, reinterpret_cast<const Bytef*>(d.constData()), uInt(d.size()));
    };
    uLong crc = crcDe(inicio);
    const uLong crcPieza = crcDe(pieza);
    for (std::uint32_t i = 0; i < veces; ++i)
        crc = crc32_combine(crc, crcPieza, z_off_t(pieza.size()));
    crc = crc32_combine(crc, crcDe(fin), z_off_t(fin.size()));

    ParteZip p{nombre, a, true, std::uint32_t(crc), 0};
    p.datos.reserve(a.size() + b.size() * qsizetype(veces) + c.size());
    for (std::uint32_t i = 0; i < veces; ++i)
        p.datos += b;
    p.datos += c;
    p.tamano = std::uint32_t(std::uint64_t(inicio.size()) + std::uint64_t(pieza.size()) * veces +
                             std::uint64_t(fin.size()));
    return p;
}

// The zip file of `partes`, in their order, names as given (repeated ones too).
inline QByteArray zipCrudo(const std::vector<ParteZip>& partes) {
    QByteArray salida, directorio;
    const auto u16 = [](QByteArray& b, std::uint32_t v) {
        b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    };
    const auto u32 = [&u16](QByteArray& b, std::uint32_t v) {
        u16(b, v & 0xFFFF);
        u16(b, v >> 16);
    };
    for (const ParteZip& p : partes) {
        const std::uint32_t desplazamiento = std::uint32_t(salida.size());
        const std::uint32_t metodo = p.deflate ? 8 : 0;
        const auto comun = [&](QByteArray& b) {
            u16(b, 20);     // version needed
            u16(b, 0x0800); // UTF-8 names
            u16(b, metodo);
            u16(b, 0);    // time
            u16(b, 0x21); // date: 1 January 1980
            u32(b, p.crc);
            u32(b, std::uint32_t(p.datos.size()));
            u32(b, p.tamano);
            u16(b, std::uint32_t(p.nombre.size()));
            u16(b, 0); // extra field
        };
        u32(salida, 0x04034b50);
        comun(salida);
        salida.append(p.nombre.data(), qsizetype(p.nombre.size()));
        salida += p.datos;

        u32(directorio, 0x02014b50);
        u16(directorio, 20); // made by
        comun(directorio);
        u16(directorio, 0); // comment
        u16(directorio, 0); // disk
        u16(directorio, 0); // internal attributes
        u32(directorio, 0); // external attributes
        u32(directorio, desplazamiento);
        directorio.append(p.nombre.data(), qsizetype(p.nombre.size()));
    }
    const std::uint32_t inicioDirectorio = std::uint32_t(salida.size());
    salida += directorio;
    u32(salida, 0x06054b50);
    u16(salida, 0);
    u16(salida, 0);
    u16(salida, std::uint32_t(partes.size()));
    u16(salida, std::uint32_t(partes.size()));
    u32(salida, std::uint32_t(directorio.size()));
    u32(salida, inicioDirectorio);
    u16(salida, 0);
    return salida;
}

inline bool guardarZip(const QString& ruta, const std::vector<ParteZip>& partes) {
    QFile f(ruta);
    const QByteArray datos = zipCrudo(partes);
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
}

// The parts of a workbook with one sheet "Hoja1" whose <sheetData> holds `filas`; shared strings
// (the inside of <sst>) when `textos` is not empty. The sheet and the shared strings are given
// whole, already deflated or repeated, so a caller can make them as large as it needs.
inline std::vector<ParteZip> libroCrudo(const ParteZip& hoja, const ParteZip* textos = nullptr) {
    const char* ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string tipo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::vector<ParteZip> p;
    p.push_back(parteZip(
        "_rels/.rels",
        QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                   "relationships\"><Relationship Id=\"rId1\" Type=\"") +
            tipo.c_str() + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
    p.push_back(parteZip("xl/workbook.xml",
                         QByteArray("<workbook xmlns=\"") + ns + "\" xmlns:r=\"" + tipo.c_str() +
                             "\"><sheets><sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/>"
                             "</sheets></workbook>"));
    QByteArray rels("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                    "relationships\"><Relationship Id=\"rId1\" Type=\"");
    rels += QByteArray(tipo.c_str()) + "worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (textos)
        rels += QByteArray("<Relationship Id=\"rId2\" Type=\"") + tipo.c_str() +
                "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    p.push_back(parteZip("xl/_rels/workbook.xml.rels", rels));
    ParteZip h = hoja;
    h.nombre = "xl/worksheets/sheet1.xml";
    p.push_back(h);
    if (textos) {
        ParteZip t = *textos;
        t.nombre = "xl/sharedStrings.xml";
        p.push_back(t);
    }
    return p;
}

inline QByteArray inicioHoja() {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>";
}
inline QByteArray finHoja() {
    return "</sheetData></worksheet>";
}
inline QByteArray inicioTextos() {
    return "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
}
inline QByteArray finTextos() {
    return "</sst>";
}

// A one-sheet workbook whose sheet holds `filas` and whose shared strings are `textos`.
inline std::vector<ParteZip> libroSimple(const QByteArray& filas, const QByteArray& textos = {}) {
    const ParteZip hoja = parteZip("", inicioHoja() + filas + finHoja());
    if (textos.isEmpty())
        return libroCrudo(hoja);
    const ParteZip t = parteZip("", inicioTextos() + textos + finTextos());
    return libroCrudo(hoja, &t);
}

} // namespace pruebas
