#pragma once

#include "platform/LectorTabla.h"

#include <memory>

namespace platform {

// One worksheet of an .xlsx read row by row: the sheet's XML is inflated and parsed a piece at
// a time, so only the rows of the current piece exist at once. Shared strings and the date
// formats of the styles are loaded whole (they are small beside the rows).
class HojaXlsx {
public:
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

} // namespace platform
