#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

// Choosing the commune's programme under a budget. Plain numbers in, one tick per project out,
// so the plan window and the command choose alike.
namespace plan::seleccion {

struct Proyecto {
    qint64 idProyecto = 0;
    std::optional<double> costo; // stored budget, whole UF
    std::optional<double> bc;
    bool fijo = false; // ticked by the user; no automatic choice removes it
};

// Why a project is never chosen automatically.
enum class Elegibilidad { Elegible, SinBC, BCNoMayorQueUno, SinPresupuesto };
Elegibilidad elegibilidad(const Proyecto& p);

// The cost the choice counts: the budget to whole UF (0 when there is none).
qint64 costoEntero(const Proyecto& p);
// Estimated net benefit (B/C − 1) × cost in UF; 0 without B/C or budget.
double beneficioNeto(const Proyecto& p);
// Budget in whole UF: costs are whole, so a tenth of UF never buys anything.
qint64 capacidad(double presupuesto);

struct Resultado {
    std::vector<bool> elegido; // one per project given, fixed ones included
    int cantidad = 0;
    qint64 costo = 0;          // UF
    double beneficioNeto = 0;  // UF, of every chosen project
    bool probado = true;       // the optimum is proven (always true for the B/C order)
    double cotaSuperior = 0;   // UF; no selection can exceed it; equals beneficioNeto when proven
    std::uint64_t estados = 0; // states the exact search examined (its measure of work)
};

// The eligible projects, fixed or not, by B/C highest first (ties: lower cost, then lower
// project number): the order of the choice, the cumulative cost and the efficiency curve.
std::vector<std::size_t> ordenBC(const std::vector<Proyecto>& proyectos);

// Fixed projects, then the rest by B/C highest first (ties: lower cost, then lower project
// number), each taken when it still fits.
Resultado porBC(const std::vector<Proyecto>& proyectos, double presupuesto);

// What the exact search may spend, counted in states examined, never in time: the same
// projects always give the same answer. The defaults are for every caller; tests lower them.
struct Esfuerzo {
    // Beyond it the best set found is returned unproven (a few seconds of work at worst).
    std::uint64_t maximo = 100'000'000;
    // Beyond it the search also bounds how many projects a better set can hold.
    std::uint64_t antesDeContar = 1'000'000;
};

// Fixed projects, then the set of eligible projects of highest total net benefit that fits.
// Net benefits are exact: (B/C − 1) × cost from the stored doubles, in integers of 2^-52 UF or
// finer, so no rounding of the ratios decides anything. That holds for B/C below 10^6 with
// budgets below 10^13 UF (and further when the ratios allow); beyond, the B/C choice is returned
// unproven with a bound.
// Among sets of equal net benefit the cheaper one is returned; among sets equal in both, the one
// the search meets first. The search orders the projects by B/C, then by a fixed scramble of
// cost and number, so the answer depends only on the projects, never on their order in the
// list nor on how long anything takes.
// A search not proven within `esfuerzo.maximo` states returns the best set found, probado
// false, and a bound no set can exceed.
Resultado optima(const std::vector<Proyecto>& proyectos, double presupuesto,
                 const Esfuerzo& esfuerzo = {});

// One Spanish line: projects, cost, budget left, net benefit; for the optimum also whether it is
// proven and, given the B/C choice, the gain over it ("+1.234 UF de beneficio neto (+2,1 %)").
QString textoResumen(const Resultado& r, double presupuesto, const Resultado* porBC = nullptr);

} // namespace plan::seleccion
