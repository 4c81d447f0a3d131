#include "platform/Archivos.h"

namespace platform {

QString motivoArchivo(const QFileDevice& archivo) {
    QString causa;
    switch (archivo.error()) {
    case QFileDevice::PermissionsError:
        causa = QStringLiteral("no hay permiso para escribir ahí (archivo o carpeta de solo "
                               "lectura)");
        break;
    case QFileDevice::ResourceError:
        causa = QStringLiteral("no queda espacio en el disco");
        break;
    case QFileDevice::OpenError:
        causa = QStringLiteral("no se pudo crear el archivo (¿existe la carpeta?)");
        break;
    case QFileDevice::WriteError:
        causa = QStringLiteral("falló la escritura en el disco");
        break;
    case QFileDevice::RenameError:
        causa = QStringLiteral("no se pudo dar su nombre final al archivo");
        break;
    default:
        causa = QStringLiteral("falló la operación con el archivo");
        break;
    }
    const QString detalle = archivo.errorString();
    return detalle.isEmpty() ? causa : causa + QStringLiteral("\nDetalle técnico: ") + detalle;
}

} // namespace platform
