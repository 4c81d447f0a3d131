#pragma once

#include <QString>
#include <QStringList>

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

QStringList regiones();                                       // by Ordenador
QString codigoRegion(const QString& nombreRegion);            // Regiones.Codigo, empty if none
QStringList provincias(const QString& codigoRegion);          // first two characters; as stored
QString codigoProvincia(const QString& nombreProvincia);      // idProvincia, empty if none
QString claveCostosProvincia(const QString& nombreProvincia); // Provincias.Codigo
QStringList comunas(const QString& codigoProvincia);          // whole code; sorted in Spanish
QString codigoComuna(const QString& nombreComuna);            // idOficial, empty if none
QStringList codigosComunas();                                 // every idOficial

// Sorts names as a Spanish reader expects: accents ignored, "Ñ" after "N".
void ordenarEspanol(QStringList& nombres);

} // namespace scope
