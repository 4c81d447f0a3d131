#pragma once

#include "platform/Reloj.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

// Stored projects whose results were computed with unit costs or an indicator table that have
// changed since, told apart by the fingerprints each project stores (evaluation/Huellas.h), and
// their evaluation again from their stored surveys.
namespace survey {

// How a stored project's result stands against the costs and indicators in force.
enum class Vigencia {
    AlDia,
    CostosAnteriores,
    IndicadoresAnteriores,
    CostosEIndicadoresAnteriores,
    // Stored before projects kept their fingerprints: nobody knows what it was computed with.
    Desconocida,
};

// "calculado con costos anteriores", …; empty for AlDia.
QString textoVigencia(Vigencia vigencia);

struct Vigencias {
    QHash<qint64, Vigencia> proyectos; // only those not AlDia
    QString error;                     // Spanish; empty when they were read
    bool ok() const { return error.isEmpty(); }
};

// The commune's projects whose result is not up to date; those of application year `ano` only,
// when given.
Vigencias leerVigencias(const QString& codigoComuna, const QSqlDatabase& bd,
                        std::optional<int> ano = {});

// One project evaluated again: its figures before and after.
struct CambioProyecto {
    qint64 idProyecto = 0;
    QString calle, calzada, desde, hasta;
    Vigencia vigencia = Vigencia::AlDia;
    std::optional<double> presupuestoAntes; // UF, as stored
    double presupuestoDespues = 0;
    QString accionAntes, accionDespues;
    std::optional<double> bcAntes;
    double bcDespues = 0;
    bool incluido = false; // its programme tick, which stays

    bool cambiaPresupuesto() const { return presupuestoAntes != presupuestoDespues; }
    bool cambiaAccion() const { return accionAntes != accionDespues; }
    bool cambiaBC() const { return bcAntes != bcDespues; }
    bool cambia() const { return cambiaPresupuesto() || cambiaAccion() || cambiaBC(); }
    // "N° 12 AV. X (ÚNICA) de A a B"
    QString tramo() const;
    // "presupuesto 1.234 → 1.500 UF; B/C 1,25 → 1,1", or "sin cambios".
    QString textoCambios() const;
    bool operator==(const CambioProyecto&) const = default;
};

struct Reevaluacion {
    QString comuna;                  // its code
    QString nombreComuna;            // as the lists show it
    QList<CambioProyecto> proyectos; // every project evaluated again, by number
    QStringList fallidos;            // "N° 12 AV. X (ÚNICA) de A a B: motivo": left as they were
    QString error;                   // Spanish; nothing was stored
    bool rechazada = false;          // the commune is unknown (error says so)
    bool guardada = false;           // the new results were stored
    QString respaldo;                // the automatic backup taken before storing
    qsizetype cambian() const;
    bool ok() const { return error.isEmpty(); }
};

// Evaluates again the commune's projects that are not up to date (every one with `todas`), as
// the form would with today's costs and indicators. Writes nothing.
Reevaluacion revisarReevaluacion(const QString& codigoComuna, bool todas, const QSqlDatabase& bd);

// The same, storing the new results in one transaction after an automatic backup: project
// numbers, surveys and programme ticks stay. With `confirmada` (what the user was shown),
// nothing is stored when the evaluation now finds otherwise. On any failure nothing changes.
Reevaluacion reevaluar(const QString& codigoComuna, bool todas, const platform::Reloj& reloj,
                       const QSqlDatabase& bd, const Reevaluacion* confirmada = nullptr);

struct OpcionesReevaluar {
    QString comuna; // commune code
    bool todas = false;
};

// "telpavidu reevaluar --comuna C [--todas]": prints every change and stores them. Returns the
// exit status (0 done, also with nothing to do; 1 an unknown commune; 2 cannot run).
int ordenReevaluar(const OpcionesReevaluar& opciones, const platform::Reloj& reloj,
                   QTextStream& salida, QTextStream& errores, const QSqlDatabase& bd);

// The help section of the command.
QString ayudaReevaluar();

} // namespace survey
