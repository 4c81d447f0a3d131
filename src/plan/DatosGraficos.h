#pragma once

#include "plan/PlanInversion.h"
#include "plan/Seleccion.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

// What the plan window's charts show, computed from the commune's projects without any widget.
namespace plan::graficos {

struct Grupo {
    QString nombre;
    int cantidad = 0;
    double uf = 0;
};

// Classes of 0,5 of the serviceability index P, from 0 to 5 (5,0 falls in the last one).
constexpr int kClasesP = 10;

struct Datos {
    // Cumulative cost against cumulative net benefit in B/C order, from (0, 0), in UF.
    QList<QPointF> curva;
    double presupuesto = 0; // 0 when none was given
    // The best selection within the budget (cost, net benefit) and whether it is proven.
    std::optional<QPointF> optimo;
    bool optimoProbado = true;
    QList<Grupo> porAccion;
    QList<Grupo> porPolitica;
    std::array<int, kClasesP> clasesP{};
    int sinP = 0;
};

// The policy an action belongs to; the action itself when it is not one of the six.
QString politicaDeAccion(const QString& accion);

// The serviceability index P of one section (no value when it is missing).
struct IndiceP {
    qint64 idProyecto = 0;
    std::optional<double> p;
};

// What the charts draw: every project of the commune, or the programme (the ticked ones).
enum class Conjunto { Todos, Programa };

// Projects of the programme list (their action in `politica`, their tick in `incluido`), the P
// of each section of the commune, and the budget (0: no budget line nor optimum). For the
// programme only the ticked projects and their sections count, and the optimum, a choice among
// all projects, is left out.
Datos armar(const QList<FilaPrograma>& filas, const QList<IndiceP>& indicesP, double presupuesto,
            Conjunto conjunto = Conjunto::Todos);

// The serviceability index P of each section of the commune.
Lectura<IndiceP> leerIndicesP(const QString& nombreComuna, const QSqlDatabase& bd);

// The plain projects of the choice, in list order, fixed when `fijos` says so.
std::vector<seleccion::Proyecto> proyectos(const QList<FilaPrograma>& filas,
                                           const QList<bool>& fijos = {});

} // namespace plan::graficos
