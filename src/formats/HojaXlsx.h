#pragma once

#include "formats/LectorTabla.h"

#include <cstdint>
#include <memory>

namespace formatos {

// One worksheet of an .xlsx read row by row: the sheet's XML is inflated and parsed a piece at
// a time, and a row becomes a FilaTabla only when asked for, so only the piece at hand exists at
// once. Shared strings and the date formats of the styles are loaded whole.
//
// Limits, besides those of LectorTabla (rows, cells in a row, characters in a row), chosen far
// above what a campaign of 100 000 rows needs (its sheet inflates to a few hundred megabytes, its
// shared strings to a few hundred thousand texts). A workbook beyond one is refused whole:
// - kMaximoTextos shared strings, kMaximoCaracteresTextos characters of them together;
// - kMaximoCaracteresHoja characters in all the cells of the sheet (a shared string is stored
//   once but may be named by every cell);
// - the sheet inflates to at most kMaximoHoja bytes, the shared strings to kMaximoParteTextos,
//   the workbook, relationships and styles to kMaximoParteEntera each, counted as they really
//   inflate;
// - one row (or shared string) of at most kMaximoElemento bytes of XML, and at most
//   kMaximoEtiquetas tags of XML in the sheet, and in the shared strings (what their reading
//   costs goes with the tags more than with the bytes: a cell of a campaign of 100 000 rows by
//   60 columns is four of them);
// - a package of one name per part, and at most libro::kMaximoEntradas of them.
class HojaXlsx {
public:
    static constexpr std::int64_t kMaximoTextos = 1'000'000;
    static constexpr std::int64_t kMaximoCaracteresTextos = 16'000'000;
    static constexpr std::int64_t kMaximoCaracteresHoja = 200'000'000;
    static constexpr std::uint64_t kMaximoHoja = 512u * 1024u * 1024u;
    static constexpr std::uint64_t kMaximoParteTextos = 256u * 1024u * 1024u;
    static constexpr std::uint64_t kMaximoParteEntera = 32u * 1024u * 1024u;
    static constexpr std::uint64_t kMaximoElemento = 8u * 1024u * 1024u;
    static constexpr std::uint64_t kMaximoEtiquetas = 50'000'000;

    HojaXlsx();
    ~HojaXlsx();
    HojaXlsx(const HojaXlsx&) = delete;
    HojaXlsx& operator=(const HojaXlsx&) = delete;

    // The sheet whose name matches `preferida` (compared as claveComparacion does), else the
    // first visible worksheet. false + error() on failure.
    bool abrir(const QString& ruta, const QString& preferida);
    bool siguiente(FilaTabla& fila);
    QString error() const;
    QString nombreHoja() const;
    double avance() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace formatos
