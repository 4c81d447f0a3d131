#pragma once

#include "evaluation/Consultas.h"
#include "evaluation/RegistroEncuesta.h"
#include "evaluation/Resultado.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace evaluation {

// Outcome of one evaluation: the result, or a Spanish message naming what stopped it.
struct Evaluacion {
    std::optional<Resultado> resultado;
    QString error;
    // The unit-cost level and its message, once the costs were resolved (also when a later
    // step failed); empty when the inputs were refused before.
    QString nivelCostos;
    QString mensajeCostos;
    // The database could not be read: a fault of the connection or the file, not of the survey.
    bool fallaBase = false;
    bool ok() const { return resultado.has_value(); }
};

// What a run of many evaluations reads only once: the unit-cost and indicator tables, whole, at
// its first evaluation, and what each commune and typical case took from them. Valid while the
// database does not change: one per run.
struct Memoria {
    std::optional<TablasEvaluacion> tablas;
    QHash<QString, ResolucionCostos> costos;
    QHash<QString, QString> huellasCostos; // by commune, as costos
    QHash<QString, BusquedaIndicadores> indicadores;
    QString huellaIndicadores; // once read
};

// Evaluates one surveyed section of the commune `codigoComuna`: unit costs, traffic, indices,
// typical case, quantities, policy, indicators and budget. Reads the database, writes nothing.
// The inputs are checked first (verificarEntradas). With `memoria`, readings already made by
// earlier evaluations are reused.
Evaluacion evaluar(const RegistroEncuesta& r, const QString& codigoComuna, const QSqlDatabase& bd,
                   Memoria* memoria = nullptr);

} // namespace evaluation
