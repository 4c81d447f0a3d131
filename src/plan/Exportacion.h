#pragma once

#include "platform/Plataforma.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace formatos {
class Libro;
}
namespace platform {
class SalidaPermitida;
} // namespace platform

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

// A workbook exported from a window: the save dialog (in the folder last used, `nombre`
// proposed; the guard refuses `entradas`, the files the export reads), then `escribir` into the
// chosen file. A failure is shown and leaves nothing under the chosen name; a written workbook
// is told as "Libro guardado en …" with "Abrir" and "Abrir carpeta", and its folder is
// remembered for the next export; `filtro` the dialog's file types. Returns the path written; empty
// when cancelled or failed.
QString exportarConDialogo(
    platform::Plataforma& plataforma, const QString& titulo, const QString& nombre,
    const QStringList& entradas,
    const std::function<ResultadoExportacion(const platform::SalidaPermitida&)>& escribir,
    const QString& filtro = QStringLiteral("Libros de Excel (*.xlsx)"));

// Says where the workbook went and offers to open it or its folder; when nothing can open the
// workbook (no spreadsheet program), the folder is still offered.
void avisarLibroGuardado(const QString& ruta, platform::Plataforma& plataforma);

// The folder of the last workbook exported from a window (kept in the user's settings); the
// documents folder before the first one.
QString carpetaExportaciones();
void recordarCarpetaExportaciones(const QString& rutaLibro);

namespace detalle {

// The template to fill: `dada` when given, else the shipped file `nombre`. Empty + error when
// it is nowhere (error may be null).
QString rutaPlantilla(const QString& nombre, const QString& dada, QString* error);

// `descripcion` as a file name: characters that file systems refuse replaced, at most 80.
QString nombreArchivo(const QString& descripcion);

// A new file in `carpeta` (created when missing) named "<descripcion> <fecha hora>.xlsx" (or
// another extension), with characters that file systems refuse replaced and a counter when the
// name is taken. Empty + error when the folder cannot be made.
QString rutaSalida(const QString& carpeta, const QString& descripcion, const QDateTime& momento,
                   QString* error, const QString& extension = QStringLiteral(".xlsx"));

// Fills the template's page header and footer: the commune and the date of issue.
void completarPagina(formatos::Libro& libro, const QString& comuna, const QDate& emision);

// Saves the filled workbook at `ruta`, if the output guard allows it (never the template read,
// `plantilla`), into `r` (its path, or the error). `archivoDado`: the user named `ruta`.
void guardar(formatos::Libro& libro, const QString& ruta, bool archivoDado,
             const QString& plantilla, ResultadoExportacion& r);
// Saves the filled workbook where the guard already allowed.
void guardar(formatos::Libro& libro, const platform::SalidaPermitida& salida,
             ResultadoExportacion& r);

} // namespace detalle

} // namespace plan
