#pragma once

#include "platform/Reloj.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The yearly cycle of a commune's projects: works marked as done, and the projects of earlier
// years still waiting, which can be brought into this year's list.
namespace plan {

// Marks project `idProyecto` executed in year `ano`, with its actual cost in UF when given
// (replacing an earlier mark). Empty on success; otherwise a Spanish reason and nothing changes.
QString marcarEjecutada(qint64 idProyecto, int ano, std::optional<double> costoReal,
                        const QSqlDatabase& bd);
// Undoes the mark; a project without one is left as it is.
QString desmarcarEjecutada(qint64 idProyecto, const QSqlDatabase& bd);

// The mark as typed: the year of execution and the actual cost in UF, optional.
struct DatosEjecucion {
    int ano = 0;
    std::optional<double> costoReal;
    QString error; // Spanish, naming the field refused; empty when both were read
    bool ok() const { return error.isEmpty(); }
};

// Reads the year (2000 up to `anoEnCurso`: a work is marked once done) and the cost (blank:
// none; else an amount in UF, as a budget field reads it: "150.000", "0,25").
DatosEjecucion leerEjecucion(const QString& ano, const QString& costoReal, int anoEnCurso);

// "Ejecutada 2026", as the project list shows a marked project.
QString textoEjecutada(int ano);

// A project of an earlier year that is still waiting.
struct Pendiente {
    qint64 idProyecto = 0;
    qint64 idTramo = 0;
    QString calle;
    QString calzada;
    QString desde;
    QString hasta;
    int ano = 0; // its application year
    QDate fecha; // its survey date
    QString accion;
    std::optional<double> presupuesto;
    std::optional<double> bc;
    bool programado = false; // it was in its year's programme
};

struct LecturaPendientes {
    QList<Pendiente> pendientes; // by year, then project number
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The projects of commune `comuna` (its code) of years before `ano` neither executed nor
// superseded by a later inspection of their section.
LecturaPendientes leerPendientes(const QString& comuna, int ano, const QSqlDatabase& bd);

struct Traidos {
    QList<qint64> ids; // the new projects, in the order given
    QString error;     // Spanish; empty when every one was brought
    bool ok() const { return error.isEmpty(); }
};

// Brings the pending projects `ids` into year `ano`'s list, in one transaction: each becomes a
// new inspection of its section for `ano` with the same survey and survey date, evaluated with
// the unit costs and indicators in force now (so its budget and indicators are this year's);
// the earlier project stays as it was. A project no longer pending (executed, superseded, or
// brought meanwhile by another user) stops the whole step: nothing is stored.
Traidos traerPendientes(const QString& comuna, const QList<qint64>& ids, int ano,
                        const platform::Reloj& reloj, const QSqlDatabase& bd);

// What the step did: "1 proyecto traído a 2027", "1.234 proyectos traídos a 2027".
QString textoTraidos(qsizetype cantidad, int ano);

} // namespace plan
