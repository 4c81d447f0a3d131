/*
 * Describes, in one fixed table, each column of a campaign file: the InformacionTerreno column it
 * fills, its caption, its kind, the entry list a Lista column is checked against, and an example
 * value. columnasCampana() builds the table once and hands out a reference to it. The entry lists
 * are the encuesta ones, plus kPavimentos from this file.
 */
#pragma once

#include "survey/ListasEncuesta.h"

#include <QList>
#include <QString>
#include <QStringList>

// How each survey column appears in a campaign file: its caption, kind, list and an example.
namespace campana {

// The kind of value a column holds; in the table, Lista columns are the only ones given an entry
// list.
enum class Clase { Comuna, Texto, Decimal, Entero, Lista };

struct ColumnaCampana {
    QString nombre; // the InformacionTerreno column
    QString titulo; // the form's caption, unique among the columns
    Clase clase;
    // Points at the allowed entries of a Lista column and stays null for every other kind. The
    // lists are globals, so the pointer does not own them; Desprendim reuses kGrietas.
    const QStringList* entradas = nullptr;
    // Set only for LargTramo and AnchoTramo in the table.
    bool noCero = false;
    // In the table: kLargoTexto for Texto columns, 5 for the commune code, 0 for all the rest.
    int largoMaximo = 0; // texts
    // False only for Localidad; every other column is required.
    bool obligatoria = false;
    // Decimals are written with a comma, as in "120,5".
    QString ejemplo;
};

inline const QStringList kPavimentos{QStringLiteral("HORMIGÓN"), QStringLiteral("ASFALTO")};

// Free texts: as long as a street or place name gets, and no longer.
inline constexpr int kLargoTexto = 100;

// The table is built on the first call and lives until exit, so the returned reference stays
// valid. Rows are initialised by position, so their values must follow the member order of
// ColumnaCampana.
inline const QList<ColumnaCampana>& columnasCampana() {
    using namespace encuesta;
    static const QList<ColumnaCampana> c{
        {"idOficial", "Código Comuna", Clase::Comuna, nullptr, false, 5, true, "13101"},
        {"Localidad", "Localidad", Clase::Texto, nullptr, false, kLargoTexto, false, ""},
        {"CalleCalz", "Nombre de la Vía", Clase::Texto, nullptr, false, kLargoTexto, true,
         "AV. LOS ROBLES"},
        {"IdentifCalz", "Identificación Calzada", Clase::Lista, &kCalzadas, false, 0, true,
         "ÚNICA"},
        {"InicioTramo", "Inicio del Tramo", Clase::Texto, nullptr, false, kLargoTexto, true,
         "LAS ACACIAS"},
        {"FinTramo", "Fin del Tramo", Clase::Texto, nullptr, false, kLargoTexto, true,
         "LOS AROMOS"},
        {"LargTramo", "Longitud", Clase::Decimal, nullptr, true, 0, true, "120,5"},
        {"AnchoTramo", "Ancho", Clase::Decimal, nullptr, true, 0, true, "7,0"},
        {"NoPistas", "Pistas", Clase::Lista, &kPistas, false, 0, true, "2"},
        {"TipoPav", "Pavimento", Clase::Lista, &kPavimentos, false, 0, true, "HORMIGÓN"},
        {"EstadoPav", "Estado", Clase::Lista, &kEstadosPavimento, false, 0, true, "REGULAR"},
        {"GrieFisu", "Grietas y Fisuras", Clase::Entero, nullptr, false, 0, true, "4"},
        {"ReempLosas", "Reemp Losas", Clase::Entero, nullptr, false, 0, true, "1"},
        {"NoLosas", "N° Losas", Clase::Entero, nullptr, false, 0, true, "2"},
        {"AnchoLosas", "Ancho Losas", Clase::Decimal, nullptr, false, 0, true, "3,5"},
        {"LargoLosas", "Largo Losas", Clase::Decimal, nullptr, false, 0, true, "4,0"},
        {"EstadoSellos", "Sello Junturas", Clase::Lista, &kEstadosSello, false, 0, true, "REGULAR"},
        {"baches", "Baches", Clase::Lista, &kBaches, false, 0, true, "0"},
        {"Grietas", "Grietas", Clase::Lista, &kGrietas, false, 0, true, "0"},
        {"Desprendim", "Desprend", Clase::Lista, &kGrietas, false, 0, true, "0"},
        {"Ahuellam", "mm Ahuellam", Clase::Lista, &kAhuellamientos, false, 0, true, "5,1 a 10 mm"},
        {"Rugosidad", "Apreciación visual", Clase::Lista, &kRugosidades, false, 0, true,
         "3 Medianamente Rugoso"},
        {"VLfp", "VL fuera de punta", Clase::Entero, nullptr, false, 0, true, "120"},
        {"BUfp", "B y TB fuera de punta", Clase::Entero, nullptr, false, 0, true, "10"},
        {"C2Efp", "C2E fuera de punta", Clase::Entero, nullptr, false, 0, true, "6"},
        {"C+2Efp", "C+2E fuera de punta", Clase::Entero, nullptr, false, 0, true, "2"},
        {"VLpp", "VL punta", Clase::Entero, nullptr, false, 0, true, "300"},
        {"BUpp", "B y TB punta", Clase::Entero, nullptr, false, 0, true, "25"},
        {"C2Epp", "C2E punta", Clase::Entero, nullptr, false, 0, true, "10"},
        {"C+2Epp", "C+2E punta", Clase::Entero, nullptr, false, 0, true, "4"},
        {"LocColect", "Loc Colect", Clase::Lista, &kLocomocion, false, 0, true, "Si"},
    };
    return c;
}

} // namespace campana
