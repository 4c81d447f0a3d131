#pragma once

#include "platform/Plataforma.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace platform {
class Libro;
}

// What the two workbook exports share: their result, where they write, how the workbook
// reaches the user.
namespace plan {

// Password of the exported sheets: they refuse edits until unprotected with it.
inline const QString kClaveHojas = QStringLiteral("KUMT");

struct ResultadoExportacion {
    QString ruta;  // the workbook written; empty on failure
    QString error; // Spanish, names the cause; empty on success
    // The failure is in what is stored (no such project, an empty programme), not in the
    // template, the database or the output.
    bool faltanDatos = false;
    bool ok() const { return error.isEmpty(); }
};

// Opens the written workbook in the desktop's spreadsheet application; when nothing can open
// it, says where it was saved. A failed export shows its error instead.
void entregarLibro(const ResultadoExportacion& resultado, platform::Plataforma& plataforma);

namespace detalle {

// The template to fill: `dada` when given, else the shipped file `nombre`. Empty + error when
// it is nowhere (error may be null).
QString rutaPlantilla(const QString& nombre, const QString& dada, QString* error);

// A new file in `carpeta` (created when missing) named "<descripcion> <fecha hora>.xlsx" (or
// another extension), with characters that file systems refuse replaced and a counter when the
// name is taken. Empty + error when the folder cannot be made.
QString rutaSalida(const QString& carpeta, const QString& descripcion, const QDateTime& momento,
                   QString* error, const QString& extension = QStringLiteral(".xlsx"));

// Fills the template's page header and footer: the commune and the date of issue.
void completarPagina(platform::Libro& libro, const QString& comuna, const QDate& emision);

// Saves the filled workbook at `ruta`, if the output guard allows it (never the template read,
// `plantilla`), into `r` (its path, or the error). `archivoDado`: the user named `ruta`.
void guardar(platform::Libro& libro, const QString& ruta, bool archivoDado,
             const QString& plantilla, ResultadoExportacion& r);

} // namespace detalle

} // namespace plan
