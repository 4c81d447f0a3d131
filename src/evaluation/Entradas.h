#pragma once

#include "evaluation/RegistroEncuesta.h"
#include "evaluation/Resultado.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The checks and small rules of the survey inputs, shared by the survey form, the campaign file
// and the evaluation.
namespace evaluation {

// The inputs the computation cannot work with (zero or negative dimensions, no lanes,
// negative or oversized traffic counts, an asphalt failure total over 100 %, a measure beyond
// its possible range); the message names the field. Empty when all is well.
QString verificarEntradas(const RegistroEncuesta& r);

// What the survey still lacks before "Evaluar" can run, as the user would name it: the
// dimensions that must be above 0 (the slabs only for concrete) and, for asphalt, a failure
// total of 100 % or less. Empty when the survey is complete; failures and traffic at 0 are a
// complete survey.
QStringList faltaParaEvaluar(const RegistroEncuesta& r);

// What a stored section must carry to be found again: the street and both ends of the section.
// The message names the first missing field; empty when all are there.
QString verificarIdentificacion(const RegistroEncuesta& r);
// The names of every such survey column left empty, in column order.
QStringList faltanIdentificacion(const RegistroEncuesta& r);

// The plausible range of a surveyed measure of an urban street. Outside [minimo, maximo] the
// value cannot be right (a slip of the keyboard) and is refused; outside [minimoUsual,
// maximoUsual] it is possible but unusual, and the surveyor is asked (the form) or warned (a
// campaign file). The limits are documented in the help ("Límites de la encuesta").
struct LimiteEncuesta {
    QString magnitud;     // "Longitud del tramo", as messages name it
    QStringList columnas; // the survey columns it is read from
    QString unidad;       // "m", "vehículos por hora y pista"
    double (*valor)(const RegistroEncuesta& r) = nullptr;
    std::optional<double> minimo, minimoUsual, maximoUsual, maximo;
};

// The one table of the limits, shared by the form, the campaign file and the evaluation.
const QList<LimiteEncuesta>& limitesEncuesta();

// A value outside its limits, told with the survey column it comes from (the first of several).
struct Observacion {
    QString columna;
    QString motivo; // Spanish, without the column: "125.000 m no es posible en un tramo urbano…"
    bool operator==(const Observacion&) const = default;
};

// The first measure beyond its possible range; none when every one is possible.
std::optional<Observacion> valorImposible(const RegistroEncuesta& r);
// Every measure outside its usual range.
QList<Observacion> valoresInusuales(const RegistroEncuesta& r);
// What a campaign file warns about, as the form asks about it: the unusual measures, no traffic
// counted, more than five slabs across, slabs that do not add up to the road's width.
QList<Observacion> avisosEntradas(const RegistroEncuesta& r);

// No vehicle counted in either hour: possible (a closed street) but more often counts left out,
// so the surveyor is asked before evaluating.
bool sinTransito(const RegistroEncuesta& r);

// The slabs across the road must add up to its width. The difference is compared in single
// precision, so 3 slabs of 2,3 on a road of 7,0 (a difference of 0,1 plus a binary tail) pass.
bool anchoLosasCorresponde(double noLosas, double anchoLosas, double anchoTramo);

// More than five slabs across a road is unusual enough to ask the surveyor again.
bool numeroLosasDudoso(double noLosas);

// The asphalt failure total: the three surveyed percentages added up. Over 100 it is reported
// when chosen, and an asphalt section with it is not evaluated (verificarEntradas).
double totalFallas(double baches, double grietas, double desprendim);
bool totalFallasExcede(double total);

// A run computes only the quantities of its own pavement: the other pavement's stay those of the
// previous run, as the save expects.
void conservarCantidadesDelOtroPavimento(Cantidades& nuevas, bool hormigon,
                                         const Cantidades& anteriores);

} // namespace evaluation
