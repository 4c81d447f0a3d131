#pragma once

#include "evaluation/Resultado.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The two readings of the case database that an evaluation makes.
namespace evaluation {

struct ResolucionCostos {
    QString nivel;   // "COMUNAL", "PROVINCIAL", "REGIONAL" or "NACIONAL"
    QString clave;   // key of the row whose costs apply
    QString mensaje; // "Costos Unitarios: valores ..." for the level
    CostosUnitarios costos{};
    QString error; // Spanish, names the missing row or value; empty when the costs were read
    bool fallaBase = false; // the database could not be read (not a missing row)
    bool ok() const { return error.isEmpty(); }
};

// The unit-cost message of a level.
QString mensajeNivelCostos(const QString& nivel);

// The unit-cost set of a commune: its own key, else its province's (code + "00"), else its
// region's (prefix + "000"), else the national "00000". Only exact keys count: a sibling
// commune's set is never taken for the province's.
ResolucionCostos ResolverCostosUnitarios(const QString& codigoComuna, const QSqlDatabase& bd);

struct Indicador {
    QString idCasoTipico;
    double bna = 0;
    double bc = 0;
    std::optional<double> tir;
    QString referidoPol; // 5th character of idCasoTipico, empty when shorter
};

struct BusquedaIndicadores {
    QList<Indicador> filas; // in ascending idCasoTipico; the last one decides
    QString error;          // Spanish; set when there is no row or a row lacks BNA or B/C
    bool fallaBase = false; // the database could not be read (not a missing row)
    bool ok() const { return error.isEmpty(); }
};

// The indicator rows of IndicesModificados whose idCasoTipico begins with `clave`, for one
// policy.
BusquedaIndicadores BuscarIndicadores(const QString& clave, const QString& nomPolitica,
                                      const QSqlDatabase& bd);

} // namespace evaluation
