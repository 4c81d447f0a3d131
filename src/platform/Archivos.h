#pragma once

#include <QFileDevice>
#include <QString>

namespace platform {

// The Spanish cause of a failed open, write or commit of `archivo` ("no queda espacio en el
// disco"), followed by a line "Detalle técnico: …" with the system's own text.
QString motivoArchivo(const QFileDevice& archivo);

} // namespace platform
