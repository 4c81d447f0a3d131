#pragma once

#include <QFileDevice>
#include <QString>

namespace platform {

// The Spanish cause of a failed open, write or commit of `archivo` ("no queda espacio en el
// disco"), followed by a line "Detalle técnico: …" with the system's own text.
QString motivoArchivo(const QFileDevice& archivo);

// Whether two paths name the same file: the same one on disk whatever path or link names it,
// or, for a file not made yet, the same path once its folder is resolved.
bool mismoArchivo(const QString& a, const QString& b);

} // namespace platform
