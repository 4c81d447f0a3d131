#pragma once

#include "scope/AmbitoRecordado.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// Territorial codes and the lookups of the region-province-commune cascade.
// Every name is bound as a parameter, so names with an apostrophe work.
namespace scope {

inline const QString kComunaNinguna = QStringLiteral("00000");

// Unit-cost keys of a commune's scopes.
inline QString claveRegion(const QString& codigoComuna) {
    return codigoComuna.left(2) + QStringLiteral("000");
}
inline QString claveProvincia(const QString& codigoComuna) {
    return codigoComuna.left(3) + QStringLiteral("00");
}

// Lookups in the case database `bd`.
QStringList regiones(const QSqlDatabase& bd);                                    // by Ordenador
QString codigoRegion(const QString& nombreRegion, const QSqlDatabase& bd);       // Codigo or empty
QStringList provincias(const QString& codigoRegion, const QSqlDatabase& bd);     // as stored
QString codigoProvincia(const QString& nombreProvincia, const QSqlDatabase& bd); // idProvincia
QString claveCostosProvincia(const QString& nombreProvincia, const QSqlDatabase& bd); // Codigo
QStringList comunas(const QString& codigoProvincia, const QSqlDatabase& bd); // Spanish order
QString codigoComuna(const QString& nombreComuna, const QSqlDatabase& bd);   // idOficial or empty
QStringList codigosComunas(const QSqlDatabase& bd);                          // every idOficial

// The names of a commune and of the province and region it belongs to, as the lists show them;
// none when the code has no commune.
std::optional<Ambito> ambitoDeComuna(const QString& codigoComuna, const QSqlDatabase& bd);

// Sorts names as a Spanish reader expects: accents ignored, "Ñ" after "N".
void ordenarEspanol(QStringList& nombres);

} // namespace scope
