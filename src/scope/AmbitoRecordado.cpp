/*
 * Keeps the remembered scope as three string keys under "ambito" in the given settings.
 */
#include "scope/AmbitoRecordado.h"

#include <QSettings>

namespace scope {

namespace {
const QString kRegion = QStringLiteral("ambito/region");
const QString kProvincia = QStringLiteral("ambito/provincia");
const QString kComuna = QStringLiteral("ambito/comuna");
} // namespace

Ambito leerAmbito(const QSettings& preferencias) {
    // A key never written reads as an empty string, so a first run gets an all-empty scope.
    return {preferencias.value(kRegion).toString(), preferencias.value(kProvincia).toString(),
            preferencias.value(kComuna).toString()};
}

void recordarAmbito(QSettings& preferencias, const Ambito& ambito) {
    // An unchanged scope is neither written nor synced, so repeated calls with the same choice
    // cost no disk write.
    if (leerAmbito(preferencias) == ambito)
        return;
    preferencias.setValue(kRegion, ambito.region);
    preferencias.setValue(kProvincia, ambito.provincia);
    preferencias.setValue(kComuna, ambito.comuna);
    preferencias.sync();
}

} // namespace scope
