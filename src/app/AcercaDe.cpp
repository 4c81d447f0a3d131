#include "app/AcercaDe.h"

#include <QtGlobal>

namespace app {

QString version() {
    return QStringLiteral(TELPA_VERSION);
}

QStringList lineasAcercaDe() {
    return {QStringLiteral("TelpaVidu %1").arg(version()),
            QStringLiteral("Aplicación simplificada de la metodología TELPA de conservación de "
                           "pavimentos urbanos."),
            QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()))};
}

} // namespace app
