/*
 * Builds the survey and inspection column tables once, on first call, as function-local statics,
 * and links each survey column to a RegistroEncuesta field through three accessors. Most columns
 * get their accessors from the texto or numero templates, which bind one member pointer at compile
 * time. Pavement type, rutting, roughness and collective transport use hand-written lambdas
 * instead, because their saved value, their record field or a field derived from them differs from
 * the plain cell text. nombresColumnasEncuesta and the identification checks walk the survey table
 * in this order. The inspection columns carry no accessors at all.
 */
#include "evaluation/ColumnasEncuesta.h"

#include "evaluation/ListasEncuesta.h"
#include "fields/TextoNumero.h"

namespace evaluation {

namespace {

using R = RegistroEncuesta;
using T = TipoColumna;

// Free texts: as long as a street or place name gets, and no longer.
constexpr int kLargoTexto = 100;

// Fields stored as they stand.
template <QString R::*campo> constexpr AccesoCampo texto() {
    // The text goes in and comes out unchanged. asignar ignores the number, and valor reports a
    // number of 0, so a text column's ValorCampo carries only its text.
    return {[](const R& r) { return QVariant(r.*campo); },
            [](R& r, const QString& t, double) { r.*campo = t; },
            [](const R& r) { return ValorCampo{r.*campo}; }};
}
// The text of a number is the entry a numeric list shows for it.
template <double R::*campo> constexpr AccesoCampo numero() {
    // asignar keeps only the number and ignores the text.
    return {[](const R& r) { return QVariant(r.*campo); },
            [](R& r, const QString&, double n) { r.*campo = n; },
            [](const R& r) {
                // The number is written back with fields::textoPlano so that a numeric list such
                // as NoPistas can match the text to one of its entries again. The number travels
                // beside it unrounded.
                return ValorCampo{fields::textoPlano(r.*campo), r.*campo};
            }};
}

// A yes/no field chosen as the first or second entry of its list.
template <bool R::*campo, const QStringList& lista> constexpr ValorCampo entradaSiNo(const R& r) {
    // Entry 0 stands for true and entry 1 for false, which mirrors the comparison asignar makes
    // with the first entry. Passing valor's result back to asignar therefore leaves the flag
    // unchanged. Because the list is a template reference parameter, it must have static storage.
    return {lista.at(r.*campo ? 0 : 1)};
}

} // namespace

// Built once, on the first call, and kept for the life of the program. The language runs that
// first initialization only once, even with concurrent callers. Each entry gives nombre, titulo,
// tipo, lista, noCero, largoMaximo, obligatoria, ejemplo, acceso and control, in that order.
const QList<ColumnaEncuesta>& columnasEncuesta() {
    using namespace encuesta;
    // TipoPav and LocColect keep a bool in the record. asignar sets it true only for the exact
    // first list entry, so any other text, including the same word in another case, gives false.
    // LocColect's save stores that bool rather than the entry.
    static const QList<ColumnaEncuesta> c{
        {"idOficial", "Código Comuna", T::Comuna, nullptr, false, 5, true, "13101",
         texto<&R::idOficial>(), QString()},
        {"Localidad", "Localidad", T::Texto, nullptr, false, kLargoTexto, false, "",
         texto<&R::localidad>(), "txtLocalidad"},
        {"CalleCalz", "Nombre de la Vía", T::Texto, nullptr, false, kLargoTexto, true,
         "AV. LOS ROBLES", texto<&R::calleCalz>(), "txtNombreVia"},
        {"IdentifCalz", "Identificación Calzada", T::Lista, &kCalzadas, false, 0, true, "ÚNICA",
         texto<&R::identifCalz>(), "cbxCalzada"},
        {"InicioTramo", "Inicio del Tramo", T::Texto, nullptr, false, kLargoTexto, true,
         "LAS ACACIAS", texto<&R::inicioTramo>(), "txtTrInicio"},
        {"FinTramo", "Fin del Tramo", T::Texto, nullptr, false, kLargoTexto, true, "LOS AROMOS",
         texto<&R::finTramo>(), "txtTrFin"},
        {"LargTramo", "Longitud", T::Decimal, nullptr, true, 0, true, "120,5",
         numero<&R::largTramo>(), "txtLong"},
        {"AnchoTramo", "Ancho", T::Decimal, nullptr, true, 0, true, "7,0", numero<&R::anchoTramo>(),
         "txtAncho"},
        {"NoPistas", "Pistas", T::Lista, &kPistas, false, 0, true, "2", numero<&R::noPistas>(),
         "cbxNumPist"},
        {"TipoPav",
         "Pavimento",
         T::Lista,
         &kPavimentos,
         false,
         0,
         true,
         "HORMIGÓN",
         {[](const R& r) { return QVariant(r.tipoPav()); },
          [](R& r, const QString& t, double) { r.hormigon = t == kPavimentos.first(); },
          entradaSiNo<&R::hormigon, kPavimentos>},
         "grupoPavimento"},
        {"EstadoPav", "Estado", T::Lista, &kEstadosPavimento, false, 0, true, "REGULAR",
         texto<&R::estadoPav>(), "cbxEstado"},
        {"GrieFisu", "Grietas y Fisuras", T::Entero, nullptr, false, 0, true, "4",
         numero<&R::grieFisu>(), "txtGrFis"},
        {"ReempLosas", "Reemp Losas", T::Entero, nullptr, false, 0, true, "1",
         numero<&R::reempLosas>(), "txtRL"},
        {"NoLosas", "N° Losas", T::Entero, nullptr, false, 0, true, "2", numero<&R::noLosas>(),
         "txtNoLosas"},
        {"AnchoLosas", "Ancho Losas", T::Decimal, nullptr, false, 0, true, "3,5",
         numero<&R::anchoLosas>(), "txtAnchoLosas"},
        {"LargoLosas", "Largo Losas", T::Decimal, nullptr, false, 0, true, "4,0",
         numero<&R::largoLosas>(), "txtLargoLosas"},
        {"EstadoSellos", "Sello Junturas", T::Lista, &kEstadosSello, false, 0, true, "REGULAR",
         texto<&R::estadoSellos>(), "cbxSello"},
        {"baches", "Baches", T::Lista, &kBaches, false, 0, true, "0", numero<&R::baches>(),
         "cbxBaches"},
        {"Grietas", "Grietas", T::Lista, &kGrietas, false, 0, true, "0", numero<&R::grietas>(),
         "cbxGrietas"},
        {"Desprendim", "Desprend", T::Lista, &kGrietas, false, 0, true, "0",
         numero<&R::desprendim>(), "cbxDespr"},
        // Rutting is an asphalt reading: a concrete section stores "--".
        {"Ahuellam",
         "mm Ahuellam",
         T::Lista,
         &kAhuellamientos,
         false,
         0,
         true,
         "5,1 a 10 mm",
         {[](const R& r) { return QVariant(r.hormigon ? QStringLiteral("--") : r.ahuellam); },
          [](R& r, const QString& t, double) {
              // The saved value hides the entry on concrete, but the field keeps it, so a section
              // switched back to asphalt still has its reading.
              r.ahuellam = t;
              // The coefficient follows the entry's position in kAhuellamientos. indexOf compares
              // case-sensitively and gives -1 for a text not in the list, and that index is passed
              // on as it is.
              r.coefAhuellamiento = coeficienteAhuellamiento(int(kAhuellamientos.indexOf(t)));
          },
          [](const R& r) { return ValorCampo{r.ahuellam}; }},
         "cbxAhuell"},
        {"Rugosidad",
         "Apreciación visual",
         T::Lista,
         &kRugosidades,
         false,
         0,
         true,
         "3 Medianamente Rugoso",
         {[](const R& r) { return QVariant(r.rugosidad.toUpper()); },
          [](R& r, const QString& t, double) {
              // The record keeps the entry as given, while the save stores it upper-cased.
              r.rugosidad = t;
              // The class comes from the entry's position in kRugosidades, in the same way as the
              // rutting coefficient.
              r.claseRugosidad = claseRugosidad(int(kRugosidades.indexOf(t)));
          },
          [](const R& r) { return ValorCampo{r.rugosidad}; }},
         "cbxRugosidad"},
        {"VLfp", "VL fuera de punta", T::Entero, nullptr, false, 0, true, "120", numero<&R::vlFp>(),
         "txtVLfp"},
        {"BUfp", "B y TB fuera de punta", T::Entero, nullptr, false, 0, true, "10",
         numero<&R::buFp>(), "txtBTBfp"},
        {"C2Efp", "C2E fuera de punta", T::Entero, nullptr, false, 0, true, "6",
         numero<&R::c2eFp>(), "txtC2Efp"},
        {"C+2Efp", "C+2E fuera de punta", T::Entero, nullptr, false, 0, true, "2",
         numero<&R::cMas2eFp>(), "txtC3Efp"},
        {"VLpp", "VL punta", T::Entero, nullptr, false, 0, true, "300", numero<&R::vlPp>(),
         "txtVLpp"},
        {"BUpp", "B y TB punta", T::Entero, nullptr, false, 0, true, "25", numero<&R::buPp>(),
         "txtBTBpp"},
        {"C2Epp", "C2E punta", T::Entero, nullptr, false, 0, true, "10", numero<&R::c2ePp>(),
         "txtC2Epp"},
        {"C+2Epp", "C+2E punta", T::Entero, nullptr, false, 0, true, "4", numero<&R::cMas2ePp>(),
         "txtC3Epp"},
        {"LocColect",
         "Loc Colect",
         T::Lista,
         &kLocomocion,
         false,
         0,
         true,
         "Si",
         {[](const R& r) { return QVariant(r.locColect); },
          [](R& r, const QString& t, double) { r.locColect = t == kLocomocion.first(); },
          entradaSiNo<&R::locColect, kLocomocion>},
         "cbxLC"},
    };
    return c;
}

// These entries carry only names, types and limits. Their accessors are left empty, so the
// function pointers are null and must not be called through this table. AnoPostulacion refuses 0,
// and FechaInspeccion takes up to 10 characters.
const QList<ColumnaEncuesta>& columnasInspeccion() {
    static const QList<ColumnaEncuesta> c{
        {"AnoPostulacion", "Año postulación", T::Entero, nullptr, true, 0, false, "2027", {}, {}},
        {"FechaInspeccion",
         "Fecha de inspección",
         T::Texto,
         nullptr,
         false,
         10,
         false,
         "15-09-2026",
         {},
         {}},
    };
    return c;
}

// Builds a fresh copy on every call, in table order, so it lines up index by index with
// columnasEncuesta.
QStringList nombresColumnasEncuesta() {
    QStringList n;
    for (const ColumnaEncuesta& c : columnasEncuesta())
        n << c.nombre;
    return n;
}

} // namespace evaluation
