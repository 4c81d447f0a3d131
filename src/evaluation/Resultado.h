#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace evaluation {

// Policy texts, as stored in IndicesModificados.NomPolitica.
inline const QString kPoliticaBasica = QStringLiteral("BÁSICA");
inline const QString kPoliticaIntermedia = QStringLiteral("INTERMEDIA");
inline const QString kPoliticaRepavimentacion = QStringLiteral("REPAVIMENTACIÓN");

// Suggested actions (PolSugerida), as shown and stored.
inline const QString kAccionSelloGrietas = QStringLiteral("SELLO DE GRIETAS");
inline const QString kAccionReemplazoLosas = QStringLiteral("REEMPLAZO DE LOSAS");
inline const QString kAccionSelloAsfaltico = QStringLiteral("SELLO ASFÁLTICO");
inline const QString kAccionRecapadoAsfaltico = QStringLiteral("RECAPADO ASFÁLTICO");
inline const QString kAccionRepavimentacion = QStringLiteral("REPAVIMENTACIÓN");

// Unit-cost levels, as stored in ResultProcesam.CostosUnitarios.
inline const QString kNivelComunal = QStringLiteral("COMUNAL");
inline const QString kNivelProvincial = QStringLiteral("PROVINCIAL");
inline const QString kNivelRegional = QStringLiteral("REGIONAL");
inline const QString kNivelNacional = QStringLiteral("NACIONAL");

// The seven unit costs in UF, in the CostosUnitarios column order: SellAsf, Bacheo, Recapado,
// RehabAsf, SellJuGr, ReemParLos, RehabHCV. Index 0 here is cost number 1. Held as doubles:
// a cost of two decimals (0,35) in single precision would move a budget of half a UF to the
// lower whole number.
using CostosUnitarios = std::array<double, 7>;

// Work quantities, each a whole number held as double. Only those of the evaluated pavement are
// computed by a run; the others stay 0.
struct Cantidades {
    // Concrete.
    double selloJuntBasica = 0;     // ml, sealing as the action itself ("SELLO DE GRIETAS")
    double selloJuntIntermedia = 0; // ml, sealing that goes with slab replacement
    double reemplLosas = 0;         // m2
    double repavHCV = 0;            // m2
    // Asphalt.
    double selloSuperf = 0; // m2
    double recapado = 0;    // m2
    double bacheo = 0;      // m2
    double repavAsf = 0;    // m2
};

// Everything one evaluation produces for one road section; what the save stores.
struct Resultado {
    bool hormigon = true; // pavement evaluated: concrete (true) or asphalt

    // Condition indices.
    float indiceGr = 0;      // concrete: crack index IGr (whole); asphalt: failure total in %
    quint8 c1 = 0;           // rugosity class 1..5
    float c2 = 0;            // cracking coefficient 1.0..4.0 in steps of 0.5
    std::optional<float> c3; // asphalt rutting coefficient; none for concrete
    float p = 0;             // serviceability index, one decimal; may be negative

    // Traffic, vehicles per day. 32-bit so that busy urban streets do not overflow.
    qint32 tmda = 0;
    qint32 vp = 0;
    quint8 claseTmda = 1; // 1..4
    quint8 claseVp = 1;   // 1..3

    // Typical case and policy.
    QString claveCasoTipo; // 4 characters, key of IndicesModificados
    QString casoTipo;      // shown: 3 characters for concrete, 4 for asphalt
    QString polSugerida;   // suggested action (also stored as PolMantenc)
    QString nomPolitica;   // "BÁSICA", "INTERMEDIA" or "REPAVIMENTACIÓN"
    QString referidoPol;   // 5th character of the indicator row's idCasoTipico (may be empty)

    // Economic indicators of the policy, from the last matching indicator row.
    double bna = 0;
    double bc = 0;
    std::optional<double> tir; // none shows "--" and is stored as null

    Cantidades cantidades;
    float presupuesto = 0; // UF, budget of the chosen policy (not rounded)

    // Unit costs used.
    QString nivelCostos;   // "COMUNAL", "PROVINCIAL", "REGIONAL" or "NACIONAL"
    QString claveCostos;   // key of the CostosUnitarios row read
    QString mensajeCostos; // "Costos Unitarios: valores ..." shown before the results
    CostosUnitarios costos{};
    // Fingerprints of the unit-cost set and of the indicator table read (evaluation/Huellas.h),
    // stored with the project to tell when either has changed since.
    QString huellaCostos;
    QString huellaIndicadores;

    // Sealing length of the chosen concrete policy: the basic one under "BÁSICA", the
    // intermediate one under "INTERMEDIA", 0 otherwise (and for asphalt).
    double selloJunt() const {
        if (!hormigon)
            return 0;
        if (nomPolitica == kPoliticaBasica)
            return cantidades.selloJuntBasica;
        if (nomPolitica == kPoliticaIntermedia)
            return cantidades.selloJuntIntermedia;
        return 0;
    }
};

} // namespace evaluation
