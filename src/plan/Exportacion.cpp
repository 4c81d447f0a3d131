#include "plan/Exportacion.h"

#include "platform/Libro.h"
#include "platform/Rutas.h"
#include "platform/Salidas.h"

#include <QDir>
#include <QFileInfo>

namespace plan {

void entregarLibro(const ResultadoExportacion& resultado, platform::Plataforma& plataforma) {
    if (!resultado.ok()) {
        plataforma.mensajes.error(platform::kTituloAplicacion, resultado.error);
        return;
    }
    if (!plataforma.escritorio.abrirArchivo(resultado.ruta))
        plataforma.mensajes.informar(
            platform::kTituloInformacion,
            QStringLiteral("El libro quedó guardado en:\n%1\n\nNo se encontró una aplicación de "
                           "hojas de cálculo que pueda abrirlo.")
                .arg(QDir::toNativeSeparators(resultado.ruta)));
}

namespace detalle {

QString rutaPlantilla(const QString& nombre, const QString& dada, QString* error) {
    const QString ruta = dada.isEmpty() ? platform::buscarArchivoDatos(nombre) : dada;
    if (ruta.isEmpty() && error)
        *error = QStringLiteral("No se encontró la plantilla %1 junto al programa ni en su "
                                "carpeta de datos.")
                     .arg(nombre);
    return ruta;
}

QString rutaSalida(const QString& carpeta, const QString& descripcion, const QDateTime& momento,
                   QString* error, const QString& extension) {
    if (!QDir().mkpath(carpeta)) {
        *error = QStringLiteral("No se pudo crear la carpeta %1 para guardar el libro.")
                     .arg(QDir::toNativeSeparators(carpeta));
        return {};
    }
    QString base;
    for (const QChar ch : descripcion.simplified().left(80))
        base.append(ch.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(ch) ? QChar(u'_')
                                                                                      : ch);
    base = base.trimmed() + u' ' + momento.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QDir dir(carpeta);
    QString ruta = dir.filePath(base + extension);
    // Two exports within one second must not replace each other.
    for (int n = 2; QFileInfo::exists(ruta); ++n)
        ruta = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension));
    return ruta;
}

void completarPagina(platform::Libro& libro, const QString& comuna, const QDate& emision) {
    libro.completarEncabezados(QStringLiteral("{comuna}"), comuna);
    libro.completarEncabezados(QStringLiteral("{fecha}"),
                               emision.toString(QStringLiteral("dd-MM-yyyy")));
}

void guardar(platform::Libro& libro, const QString& ruta, bool archivoDado,
             const QString& plantilla, ResultadoExportacion& r) {
    const std::optional<platform::SalidaPermitida> salida = platform::permitirSalida(
        ruta, {plantilla}, &r.error,
        archivoDado ? platform::Nombrada::PorUsuario : platform::Nombrada::PorPrograma);
    if (!salida)
        return;
    if (!libro.guardarComo(*salida)) {
        r.error = libro.error();
        return;
    }
    r.ruta = ruta;
}

} // namespace detalle

} // namespace plan
