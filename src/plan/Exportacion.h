#pragma once

#include "platform/Plataforma.h"

#include <QDateTime>
#include <QString>

// What the two workbook exports share: their result, where they write, how the workbook
// reaches the user.
namespace plan {

// Password of the exported sheets: they refuse edits until unprotected with it.
inline const QString kClaveHojas = QStringLiteral("KUMT");

struct ResultadoExportacion {
    QString ruta;  // the workbook written; empty on failure
    QString error; // Spanish, names the cause; empty on success
    bool ok() const { return error.isEmpty(); }
};

// Opens the written workbook in the desktop's spreadsheet application; when nothing can open
// it, says where it was saved. A failed export shows its error instead.
void entregarLibro(const ResultadoExportacion& resultado, platform::Plataforma& plataforma);

namespace detalle {

// The template to fill: `dada` when given, else the shipped file `nombre`. Empty + error when
// it is nowhere.
QString rutaPlantilla(const QString& nombre, const QString& dada, QString* error);

// A new file in `carpeta` (created when missing) named "<descripcion> <fecha hora>.xlsx" (or
// another extension), with characters that file systems refuse replaced and a counter when the
// name is taken. Empty + error when the folder cannot be made.
QString rutaSalida(const QString& carpeta, const QString& descripcion, const QDateTime& momento,
                   QString* error, const QString& extension = QStringLiteral(".xlsx"));

} // namespace detalle

} // namespace plan
