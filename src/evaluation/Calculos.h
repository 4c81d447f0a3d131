#pragma once

#include "evaluation/RegistroEncuesta.h"
#include "evaluation/Resultado.h"

#include <QString>
#include <QtGlobal>

// The computations of one evaluation, on numbers and texts only (no database, no window).
namespace evaluation {

// Int(x): the largest whole number not above x.
double entero(double x);
// Int(x + 0.5): halves go up.
double redondearMedioArriba(double x);
// Nearest whole number, a value exactly halfway going to the even neighbour.
qint64 redondearPar(double x);

// Traffic figures of the section and their classes.
struct Transito {
    qint32 tmda = 0;
    qint32 vp = 0;
    quint8 claseTmda = 1;
    quint8 claseVp = 1;
};

// Day totals before the per-lane step: all vehicles (D) and heavy vehicles (H).
double totalDiario(const RegistroEncuesta& r);
double totalDiarioPesados(const RegistroEncuesta& r);
quint8 claseTmda(qint32 tmda);
quint8 claseVp(qint32 vp);
// Needs NoPistas > 0 and day totals that fit, doubled, in 32 bits (checked by evaluar()).
Transito CalcularTransito(const RegistroEncuesta& r);

struct Indices {
    float indiceGr = 0; // concrete: IGr; asphalt: failure total
    float c2 = 0;
    float p = 0;
};

// C2 from IGr (concrete) or from the failure total (asphalt), upper bounds inclusive.
float coeficienteAgrietamiento(bool hormigon, float valor);
// Int(10 × P + 0.50001) / 10, from and back to single precision.
float redondearP(float p);
// `area` is AnchoTramo × LargTramo held as single; it must not be 0.
Indices CalcularIndicesHormigon(double grieFisu, float area, quint8 c1);
Indices CalcularIndicesAsfalto(double totalFallas, quint8 c1, float c3);
Indices CalcularIndices(const RegistroEncuesta& r);

// Condition class: "10".."50" for concrete, "1".."4" for asphalt.
QString claseCondicion(bool hormigon, float p);
// The 4-character typical-case key; `totalFallas` only counts for asphalt.
QString ArmarCasoTipo(bool hormigon, quint8 claseTmda, quint8 claseVp, float p, float totalFallas);
// As shown: the first 3 characters for concrete, the whole key for asphalt.
QString casoTipoMostrado(bool hormigon, const QString& clave);

// Writes the four quantities of the record's pavement into `c`, leaving the other four.
// Concrete needs LargoLosas > 0 (checked by evaluar()).
void CalcularCantidades(const RegistroEncuesta& r, Cantidades& c);

struct Politica {
    QString accion; // PolSugerida
    QString nombre; // NomPolitica
};
// `reempLosas` is the number of slabs to replace (survey field ReempLosas), concrete only.
Politica ElegirPolitica(bool hormigon, float p, double reempLosas, const Cantidades& c);

// Budget in UF of the policy's actions, computed in double and held as single.
float CalcularPresupuesto(bool hormigon, const QString& nomPolitica, const Cantidades& c,
                          const CostosUnitarios& costos);

} // namespace evaluation
