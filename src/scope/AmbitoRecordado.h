#pragma once

#include <QString>

class QSettings;

// The region, province and commune the user chose last, kept per user between runs so that
// the next start-up can choose them again. The year is not kept: it is always the current one.
namespace scope {

struct Ambito {
    QString region;
    QString provincia;
    QString comuna;
    bool operator==(const Ambito&) const = default;
};

Ambito leerAmbito(const QSettings& preferencias);
// Written through at once, so a run ended abruptly still leaves it.
void recordarAmbito(QSettings& preferencias, const Ambito& ambito);

} // namespace scope
