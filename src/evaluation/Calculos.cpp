/*
 * Turns one survey record into the figures of an evaluation: per-lane traffic and its classes, the
 * condition index P with its cracking coefficient, the typical-case key, work quantities, the
 * policy and its budget. claseCondicion, ArmarCasoTipo and ElegirPolitica compare P against fixed
 * thresholds. CalcularPresupuesto prices the quantities CalcularCantidades fills, choosing which
 * ones by policy name. Three rounding rules are used (floor, half up, half to even), each at fixed
 * steps, so swapping one changes results.
 */
#include "evaluation/Calculos.h"

#include "evaluation/Entradas.h"

#include <cmath>

namespace evaluation {

namespace {

// Per lane: the doubled day total shared among the lanes.
qint32 porPista(qint32 total, double pistas) {
    // Doubled in 64 bits so it cannot overflow before the division. Example: 1001 over 4 lanes
    // gives 2002 / 4 = 500.5, which rounds to even, 500.
    const qint64 doble = 2 * qint64(total);
    return qint32(redondearPar(double(doble) / pistas));
}

} // namespace

double entero(double x) {
    return std::floor(x);
}

double redondearMedioArriba(double x) {
    return std::floor(x + 0.5);
}

// Examples: 2.5 stays 2 (even), 3.5 goes to 4, 2.7 goes to 3.
qint64 redondearPar(double x) {
    double r = std::floor(x);
    const double resto = x - r;
    if (resto > 0.5 || (resto == 0.5 && std::fmod(r, 2.0) != 0))
        r += 1;
    return qint64(r);
}

double totalDiario(const RegistroEncuesta& r) {
    // Peak-period counts weigh 2 and off-peak counts weigh 14; 10 in each peak column and nothing
    // off-peak gives 80.
    return (r.vlPp + r.buPp + r.c2ePp + r.cMas2ePp) * 2 +
           (r.vlFp + r.buFp + r.c2eFp + r.cMas2eFp) * 14;
}

double totalDiarioPesados(const RegistroEncuesta& r) {
    // Light vehicles are left out, and the larger trucks weigh 4.75: 4 of them at peak give 4.75 ×
    // 4 × 2 = 38.
    return (r.buPp + r.c2ePp + 4.75 * r.cMas2ePp) * 2 + (r.buFp + r.c2eFp + 4.75 * r.cMas2eFp) * 14;
}

quint8 claseTmda(qint32 tmda) {
    // Bounds are exclusive: 1999 is class 1, 2000 is class 2, and 6000 or more is class 4.
    if (tmda < 2000)
        return 1;
    if (tmda < 4000)
        return 2;
    if (tmda < 6000)
        return 3;
    return 4;
}

quint8 claseVp(qint32 vp) {
    if (vp < 250)
        return 1;
    if (vp < 750)
        return 2;
    return 3;
}

Transito CalcularTransito(const RegistroEncuesta& r) {
    Transito t;
    t.tmda = porPista(qint32(redondearPar(totalDiario(r))), r.noPistas);
    t.vp = porPista(qint32(redondearPar(totalDiarioPesados(r))), r.noPistas);
    t.claseTmda = claseTmda(t.tmda);
    t.claseVp = claseVp(t.vp);
    return t;
}

float coeficienteAgrietamiento(bool hormigon, float valor) {
    // Upper bounds of C2 = 1.0, 1.5, ... 3.5; above the last, 4.0.
    static constexpr float kHormigon[] = {5, 15, 40, 80, 140, 220};
    static constexpr float kAsfalto[] = {5, 10, 20, 30, 40, 50};
    const float* cotas = hormigon ? kHormigon : kAsfalto;
    float c2 = 1.0f;
    // Example: asphalt 12 passes 5 and 10 and stops at 20, the third bound, giving 2.0; anything
    // above 50 gives 4.0.
    for (int i = 0; i < 6; ++i, c2 += 0.5f) {
        if (valor <= cotas[i])
            return c2;
    }
    return 4.0f;
}

float redondearP(float p) {
    // 0.50001 so that a value stored just below a half tenth (3.35f) still goes up.
    return float(entero(double(p) * 10 + 0.50001) / 10);
}

Indices CalcularIndicesHormigon(double grieFisu, float area, quint8 c1) {
    Indices i;
    // Example: 10 cracks over area 350 gives 22.1, rounded to 22. That falls at the concrete bound
    // 40, so C2 is 2.0, and with c1 = 1, P = 5.8 − 0.8 − 1.0 = 4.0.
    float igr = float(grieFisu * 2.21 * 100 * 3.5 / double(area));
    igr = float(redondearMedioArriba(double(igr)));
    i.indiceGr = igr;
    i.c2 = coeficienteAgrietamiento(true, igr);
    i.p = redondearP(float(5.8 - 0.8 * c1 - 0.5 * double(i.c2)));
    return i;
}

Indices CalcularIndicesAsfalto(double totalFallas, quint8 c1, float c3) {
    Indices i;
    const float t = float(totalFallas);
    i.indiceGr = t;
    i.c2 = coeficienteAgrietamiento(false, t);
    // Example: c1 2, C2 2.0, c3 1 gives 5.4 − 1.6 − 0.2 − 0.3 = 3.3.
    i.p = redondearP(float(5.4 - 0.8 * c1 - 0.1 * double(i.c2) - 0.3 * double(c3)));
    return i;
}

Indices CalcularIndices(const RegistroEncuesta& r) {
    if (r.hormigon)
        return CalcularIndicesHormigon(r.grieFisu, float(r.anchoTramo * r.largTramo),
                                       r.claseRugosidad);
    return CalcularIndicesAsfalto(totalFallas(r.baches, r.grietas, r.desprendim), r.claseRugosidad,
                                  r.coefAhuellamiento);
}

QString claseCondicion(bool hormigon, float p) {
    // Every bound is exclusive, and concrete has a class below 1.5: P 2.0 is "20" for concrete and
    // "2" for asphalt.
    if (hormigon) {
        if (p < 1.5f)
            return QStringLiteral("10");
        if (p < 2.0f)
            return QStringLiteral("20");
        if (p < 2.5f)
            return QStringLiteral("30");
        if (p < 3.0f)
            return QStringLiteral("40");
        return QStringLiteral("50");
    }
    if (p < 2.0f)
        return QStringLiteral("1");
    if (p < 2.5f)
        return QStringLiteral("2");
    if (p < 3.0f)
        return QStringLiteral("3");
    return QStringLiteral("4");
}

QString ArmarCasoTipo(bool hormigon, quint8 claseTmda, quint8 claseVp, float p, float totalFallas) {
    // Examples: asphalt with classes 2 and 1, P 3.3 and 12 failures gives "2141". Concrete with
    // the same figures gives "2150", shown as "215".
    QString clave =
        QString::number(claseTmda) + QString::number(claseVp) + claseCondicion(hormigon, p);
    if (!hormigon)
        clave += totalFallas < 15 ? QLatin1Char('1') : QLatin1Char('2');
    return clave;
}

QString casoTipoMostrado(bool hormigon, const QString& clave) {
    return hormigon ? clave.left(3) : clave;
}

void CalcularCantidades(const RegistroEncuesta& r, Cantidades& c) {
    const double L = r.largTramo;
    const double W = r.anchoTramo;
    if (r.hormigon) {
        const double n = r.noLosas;
        const double a = r.anchoLosas;
        const double l = r.largoLosas;
        const double rl = r.reempLosas;
        // Cracks count 2.21 m each; Int(L / l + 0.5) + 1 transverse joints across the n slabs;
        // n - 1 longitudinal joints along the section.
        const double juntas =
            r.grieFisu * 2.21 + a * n * (redondearMedioArriba(L / l) + 1) + L * (n - 1);
        c.selloJuntIntermedia = redondearMedioArriba(juntas);
        // Each slab to replace adds 22.1 m of sealing on top of the joints.
        c.selloJuntBasica = redondearMedioArriba(rl * (2.21 * 10) + juntas);
        c.reemplLosas = redondearMedioArriba(l * a * rl);
        c.repavHCV = redondearMedioArriba(W * L);
        return;
    }
    // Example: 100 × 7 gives s = 700; baches 2 and grietas 10 give 14 + 3.5 = 17.5, rounded to 18.
    const double s = redondearMedioArriba(L * W);
    c.selloSuperf = s;
    c.bacheo = redondearMedioArriba(r.baches / 100 * s + r.grietas * 0.05 / 100 * s);
    c.recapado = redondearMedioArriba(L * W);
    c.repavAsf = redondearMedioArriba(L * W);
}

Politica ElegirPolitica(bool hormigon, float p, double reempLosas, const Cantidades& c) {
    // P at or below 1.5 means repaving for both pavements, before anything else is compared.
    if (p <= 1.5f)
        return {kAccionRepavimentacion, kPoliticaRepavimentacion};
    if (hormigon) {
        if (reempLosas > 0 && 0.25 * c.repavHCV > c.reemplLosas)
            return {kAccionReemplazoLosas, kPoliticaIntermedia};
        // The replaced area reaches a quarter of the repaving: repave instead.
        if (reempLosas > 0)
            return {kAccionRepavimentacion, kPoliticaRepavimentacion};
        return {kAccionSelloGrietas, kPoliticaBasica};
    }
    // Patching is compared with the sealed area: with s = 700, patching up to 35 seals, up to 175
    // resurfaces, and anything more repaves.
    if (c.bacheo <= 0.05 * c.selloSuperf)
        return {kAccionSelloAsfaltico, kPoliticaBasica};
    if (c.bacheo <= 0.25 * c.selloSuperf)
        return {kAccionRecapadoAsfaltico, kPoliticaIntermedia};
    return {kAccionRepavimentacion, kPoliticaRepavimentacion};
}

float CalcularPresupuesto(bool hormigon, const QString& nomPolitica, const Cantidades& c,
                          const CostosUnitarios& costos) {
    // Cost number k is costos[k - 1].
    auto costo = [&](int k) { return double(costos[std::size_t(k - 1)]); };
    // A policy name matching none of the three leaves the budget at 0.
    double total = 0;
    if (hormigon) {
        if (nomPolitica == kPoliticaBasica)
            total = costo(5) * c.selloJuntBasica;
        else if (nomPolitica == kPoliticaIntermedia)
            total = costo(5) * c.selloJuntIntermedia + costo(6) * c.reemplLosas;
        else if (nomPolitica == kPoliticaRepavimentacion)
            total = costo(7) * c.repavHCV;
    } else {
        if (nomPolitica == kPoliticaBasica)
            total = costo(1) * c.selloSuperf + costo(2) * c.bacheo;
        else if (nomPolitica == kPoliticaIntermedia)
            total = costo(2) * c.bacheo + costo(3) * c.recapado;
        else if (nomPolitica == kPoliticaRepavimentacion)
            total = costo(4) * c.repavAsf;
    }
    return float(total);
}

} // namespace evaluation
