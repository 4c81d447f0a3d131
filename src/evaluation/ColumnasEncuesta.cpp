#include "evaluation/ColumnasEncuesta.h"

#include "evaluation/ListasEncuesta.h"

namespace evaluation {

namespace {

using R = RegistroEncuesta;
using T = TipoColumna;

// Free texts: as long as a street or place name gets, and no longer.
constexpr int kLargoTexto = 100;

// Fields stored as they stand.
template <QString R::*campo> constexpr AccesoCampo texto() {
    return {[](const R& r) { return QVariant(r.*campo); },
            [](R& r, const QString& t, double) { r.*campo = t; }};
}
template <double R::*campo> constexpr AccesoCampo numero() {
    return {[](const R& r) { return QVariant(r.*campo); },
            [](R& r, const QString&, double n) { r.*campo = n; }};
}

} // namespace

const QList<ColumnaEncuesta>& columnasEncuesta() {
    using namespace encuesta;
    static const QList<ColumnaEncuesta> c{
        {"idOficial", "Código Comuna", T::Comuna, nullptr, false, 5, true, "13101",
         texto<&R::idOficial>()},
        {"Localidad", "Localidad", T::Texto, nullptr, false, kLargoTexto, false, "",
         texto<&R::localidad>()},
        {"CalleCalz", "Nombre de la Vía", T::Texto, nullptr, false, kLargoTexto, true,
         "AV. LOS ROBLES", texto<&R::calleCalz>()},
        {"IdentifCalz", "Identificación Calzada", T::Lista, &kCalzadas, false, 0, true, "ÚNICA",
         texto<&R::identifCalz>()},
        {"InicioTramo", "Inicio del Tramo", T::Texto, nullptr, false, kLargoTexto, true,
         "LAS ACACIAS", texto<&R::inicioTramo>()},
        {"FinTramo", "Fin del Tramo", T::Texto, nullptr, false, kLargoTexto, true, "LOS AROMOS",
         texto<&R::finTramo>()},
        {"LargTramo", "Longitud", T::Decimal, nullptr, true, 0, true, "120,5",
         numero<&R::largTramo>()},
        {"AnchoTramo", "Ancho", T::Decimal, nullptr, true, 0, true, "7,0",
         numero<&R::anchoTramo>()},
        {"NoPistas", "Pistas", T::Lista, &kPistas, false, 0, true, "2", numero<&R::noPistas>()},
        {"TipoPav",
         "Pavimento",
         T::Lista,
         &kPavimentos,
         false,
         0,
         true,
         "HORMIGÓN",
         {[](const R& r) { return QVariant(r.tipoPav()); },
          [](R& r, const QString& t, double) { r.hormigon = t == kPavimentos.first(); }}},
        {"EstadoPav", "Estado", T::Lista, &kEstadosPavimento, false, 0, true, "REGULAR",
         texto<&R::estadoPav>()},
        {"GrieFisu", "Grietas y Fisuras", T::Entero, nullptr, false, 0, true, "4",
         numero<&R::grieFisu>()},
        {"ReempLosas", "Reemp Losas", T::Entero, nullptr, false, 0, true, "1",
         numero<&R::reempLosas>()},
        {"NoLosas", "N° Losas", T::Entero, nullptr, false, 0, true, "2", numero<&R::noLosas>()},
        {"AnchoLosas", "Ancho Losas", T::Decimal, nullptr, false, 0, true, "3,5",
         numero<&R::anchoLosas>()},
        {"LargoLosas", "Largo Losas", T::Decimal, nullptr, false, 0, true, "4,0",
         numero<&R::largoLosas>()},
        {"EstadoSellos", "Sello Junturas", T::Lista, &kEstadosSello, false, 0, true, "REGULAR",
         texto<&R::estadoSellos>()},
        {"baches", "Baches", T::Lista, &kBaches, false, 0, true, "0", numero<&R::baches>()},
        {"Grietas", "Grietas", T::Lista, &kGrietas, false, 0, true, "0", numero<&R::grietas>()},
        {"Desprendim", "Desprend", T::Lista, &kGrietas, false, 0, true, "0",
         numero<&R::desprendim>()},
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
              r.ahuellam = t;
              r.coefAhuellamiento = coeficienteAhuellamiento(int(kAhuellamientos.indexOf(t)));
          }}},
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
              r.rugosidad = t;
              r.claseRugosidad = claseRugosidad(int(kRugosidades.indexOf(t)));
          }}},
        {"VLfp", "VL fuera de punta", T::Entero, nullptr, false, 0, true, "120",
         numero<&R::vlFp>()},
        {"BUfp", "B y TB fuera de punta", T::Entero, nullptr, false, 0, true, "10",
         numero<&R::buFp>()},
        {"C2Efp", "C2E fuera de punta", T::Entero, nullptr, false, 0, true, "6",
         numero<&R::c2eFp>()},
        {"C+2Efp", "C+2E fuera de punta", T::Entero, nullptr, false, 0, true, "2",
         numero<&R::cMas2eFp>()},
        {"VLpp", "VL punta", T::Entero, nullptr, false, 0, true, "300", numero<&R::vlPp>()},
        {"BUpp", "B y TB punta", T::Entero, nullptr, false, 0, true, "25", numero<&R::buPp>()},
        {"C2Epp", "C2E punta", T::Entero, nullptr, false, 0, true, "10", numero<&R::c2ePp>()},
        {"C+2Epp", "C+2E punta", T::Entero, nullptr, false, 0, true, "4", numero<&R::cMas2ePp>()},
        {"LocColect",
         "Loc Colect",
         T::Lista,
         &kLocomocion,
         false,
         0,
         true,
         "Si",
         {[](const R& r) { return QVariant(r.locColect); },
          [](R& r, const QString& t, double) { r.locColect = t == kLocomocion.first(); }}},
    };
    return c;
}

const QList<ColumnaEncuesta>& columnasInspeccion() {
    static const QList<ColumnaEncuesta> c{
        {"AnoPostulacion", "Año postulación", T::Entero, nullptr, true, 0, false, "2027", {}},
        {"FechaInspeccion",
         "Fecha de inspección",
         T::Texto,
         nullptr,
         false,
         10,
         false,
         "15-09-2026",
         {}},
    };
    return c;
}

QStringList nombresColumnasEncuesta() {
    QStringList n;
    for (const ColumnaEncuesta& c : columnasEncuesta())
        n << c.nombre;
    return n;
}

} // namespace evaluation
