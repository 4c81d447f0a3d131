#pragma once

#include "costs/CostosUnitarios.h"
#include "evaluation/Resultado.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <utility>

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

// The unit-cost and indicator tables read once, whole, for a run of many evaluations: each
// commune's costs and each typical case's indicators are then the answers of
// ResolverCostosUnitarios and BuscarIndicadores without a statement apiece (on a server, a
// round trip per commune or typical case). Read anew for every run, so that another user's
// change is seen by the next one.
class TablasEvaluacion {
public:
    explicit TablasEvaluacion(const QSqlDatabase& bd);
    ResolucionCostos costos(const QString& codigoComuna) const;
    BusquedaIndicadores indicadores(const QString& clave, const QString& nomPolitica) const;

    struct FilaIndicador {
        QString idCasoTipico;
        QVariant bna, bc, tir;
    };

private:
    costs::LecturaCostos costos_;
    // By the first four characters of idCasoTipico and the policy, in ascending idCasoTipico.
    QHash<std::pair<QString, QString>, QList<FilaIndicador>> indicadores_;
    QString errorIndicadores_;
};

} // namespace evaluation
