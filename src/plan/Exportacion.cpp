/*
 * Holds what the workbook exports share: where they are written, how the user picks the file and
 * learns of it, and the helpers that find templates, name files, fill page headers and save.
 * exportarConDialogo asks platform::elegirSalida for a file in the last-used folder, hands the
 * allowed output to the caller's `escribir`, and only after a successful write remembers the
 * folder and calls avisarLibroGuardado. The remembered folder lives in QSettings under one key:
 * recordarCarpetaExportaciones writes it and carpetaExportaciones reads it. detalle::guardar by
 * path first passes the path through the output guard, then the SalidaPermitida overload writes.
 */
#include "plan/Exportacion.h"

#include "formats/Libro.h"
#include "platform/Rutas.h"
#include "platform/Salidas.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace plan {

namespace {

// Settings key shared by carpetaExportaciones and recordarCarpetaExportaciones.
const QString kClaveCarpeta = QStringLiteral("exportaciones/carpeta");
const QString kAbrir = QStringLiteral("Abrir");
const QString kAbrirCarpeta = QStringLiteral("Abrir carpeta");
const QString kCerrar = QStringLiteral("Cerrar");

} // namespace

// Fallback order: the remembered folder while it is still a directory, then the platform's
// documents folder, then Qt's writable documents location, and the home folder when that is empty.
QString carpetaExportaciones() {
    const QString recordada = QSettings().value(kClaveCarpeta).toString();
    if (!recordada.isEmpty() && QFileInfo(recordada).isDir())
        return recordada;
    if (const QString propia = platform::carpetaDocumentos(); QFileInfo(propia).isDir())
        return propia;
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documentos.isEmpty() ? QDir::homePath() : documentos;
}

// Only the folder of the workbook is stored, not its file name.
void recordarCarpetaExportaciones(const QString& rutaLibro) {
    QSettings().setValue(kClaveCarpeta, QFileInfo(rutaLibro).absolutePath());
}

void avisarLibroGuardado(const QString& ruta, platform::Plataforma& plataforma) {
    const QString texto =
        QStringLiteral("Libro guardado en %1").arg(QDir::toNativeSeparators(ruta));
    const QString carpeta = QFileInfo(ruta).absolutePath();
    const auto abrirCarpeta = [&] {
        if (!plataforma.escritorio.abrirArchivo(carpeta))
            plataforma.mensajes.error(platform::kTituloError,
                                      QStringLiteral("No se pudo abrir la carpeta %1.")
                                          .arg(QDir::toNativeSeparators(carpeta)));
    };
    // The index of the chosen button: 0 opens the workbook, 1 opens the folder, and any other
    // index does nothing.
    const int eleccion = plataforma.mensajes.elegir(platform::kTituloInformacion, texto,
                                                    {kAbrir, kAbrirCarpeta, kCerrar});
    if (eleccion == 1) {
        abrirCarpeta();
    } else if (eleccion == 0 && !plataforma.escritorio.abrirArchivo(ruta)) {
        // Without a spreadsheet program the folder is the way to the file.
        if (plataforma.mensajes.elegir(
                platform::kTituloInformacion,
                texto + QStringLiteral("\n\nNo se encontró una aplicación de hojas de cálculo que "
                                       "pueda abrirlo."),
                {kAbrirCarpeta, kCerrar}) == 0)
            abrirCarpeta();
    }
}

QString exportarConDialogo(
    platform::Plataforma& plataforma, const QString& titulo, const QString& nombre,
    const QStringList& entradas,
    const std::function<ResultadoExportacion(const platform::SalidaPermitida&)>& escribir,
    const QString& filtro) {
    // The proposed file is `nombre` inside the export folder; `entradas` goes to the guard so the
    // export cannot overwrite a file it reads.
    const std::optional<platform::SalidaPermitida> salida = platform::elegirSalida(
        plataforma, titulo, QDir(carpetaExportaciones()).filePath(nombre), filtro, entradas);
    // A cancelled dialog returns empty without any message.
    if (!salida)
        return {};
    const ResultadoExportacion r = escribir(*salida);
    if (!r.ok()) {
        plataforma.mensajes.error(platform::kTituloAplicacion, r.error);
        return {};
    }
    // The folder is remembered only after a successful write.
    recordarCarpetaExportaciones(r.ruta);
    avisarLibroGuardado(r.ruta, plataforma);
    return r.ruta;
}

namespace detalle {

// A given template path wins over the search. The error is set only when the caller passes a
// pointer.
QString rutaPlantilla(const QString& nombre, const QString& dada, QString* error) {
    const QString ruta = dada.isEmpty() ? platform::buscarArchivoDatos(nombre) : dada;
    if (ruta.isEmpty() && error)
        *error = QStringLiteral("No se encontró la plantilla %1 junto al programa ni en su "
                                "carpeta de datos.")
                     .arg(nombre);
    return ruta;
}

// simplified() collapses runs of whitespace before the cut to 80 characters, and trimmed() removes
// a space left at the cut. Example: "Ficha 7  A/B" becomes "Ficha 7 A_B".
QString nombreArchivo(const QString& descripcion) {
    QString base;
    for (const QChar ch : descripcion.simplified().left(80))
        base.append(ch.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(ch) ? QChar(u'_')
                                                                                      : ch);
    return base.trimmed();
}

QString rutaSalida(const QString& carpeta, const QString& descripcion, const QDateTime& momento,
                   QString* error, const QString& extension) {
    if (!QDir().mkpath(carpeta)) {
        *error = QStringLiteral("No se pudo crear la carpeta %1 para guardar el libro.")
                     .arg(QDir::toNativeSeparators(carpeta));
        return {};
    }
    // The time uses dots because the colon is among the characters file systems refuse.
    const QString base =
        nombreArchivo(descripcion) + u' ' + momento.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QDir dir(carpeta);
    // Example: "X.xlsx" taken gives "X (2).xlsx", then "X (3).xlsx".
    QString ruta = dir.filePath(base + extension);
    // Two exports within one second must not replace each other.
    for (int n = 2; QFileInfo::exists(ruta); ++n)
        ruta = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension));
    return ruta;
}

// Replaces the {comuna} and {fecha} placeholders, with the date as dd-MM-yyyy.
void completarPagina(formatos::Libro& libro, const QString& comuna, const QDate& emision) {
    libro.completarEncabezados(QStringLiteral("{comuna}"), comuna);
    libro.completarEncabezados(QStringLiteral("{fecha}"),
                               emision.toString(QStringLiteral("dd-MM-yyyy")));
}

// `archivoDado` tells the guard whether the user or the program named the file. The template is
// the one input it refuses.
void guardar(formatos::Libro& libro, const QString& ruta, bool archivoDado,
             const QString& plantilla, ResultadoExportacion& r) {
    const std::optional<platform::SalidaPermitida> salida = platform::permitirSalida(
        ruta, {plantilla}, &r.error,
        archivoDado ? platform::Nombrada::PorUsuario : platform::Nombrada::PorPrograma);
    if (salida)
        guardar(libro, *salida, r);
}

void guardar(formatos::Libro& libro, const platform::SalidaPermitida& salida,
             ResultadoExportacion& r) {
    // On failure r.ruta stays empty and r.error takes the workbook's message.
    if (!libro.guardarComo(salida)) {
        r.error = libro.error();
        return;
    }
    r.ruta = salida.ruta();
}

} // namespace detalle

} // namespace plan
