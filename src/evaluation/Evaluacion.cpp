/*
 * Runs one section's evaluation as a fixed chain: inputs are checked, unit costs are resolved for
 * the commune, then traffic, indices, typical case, quantities and policy are computed. Indicators
 * are then looked up for the case and policy, and fingerprints of the costs and of the indicator
 * table are attached. Each failing step returns an Evaluacion with its error and no result. With a
 * Memoria, its tables are loaded at the first call and each database reading is cached by key.
 */
#include "evaluation/Evaluacion.h"

#include "evaluation/Calculos.h"
#include "evaluation/Consultas.h"
#include "evaluation/Entradas.h"
#include "evaluation/Huellas.h"

namespace evaluation {

namespace {

// A reading through the memory when there is one.
template <typename T, typename F>
T leer(QHash<QString, T>* memoria, const QString& clave, F lectura) {
    // Without a memory every call reads again. With one, the first reading for a key is stored
    // whatever it holds, failures included, and is returned on later calls.
    if (!memoria)
        return lectura();
    auto it = memoria->constFind(clave);
    if (it == memoria->constEnd())
        it = memoria->insert(clave, lectura());
    return *it;
}

} // namespace

Evaluacion evaluar(const RegistroEncuesta& r, const QString& codigoComuna, const QSqlDatabase& bd,
                   Memoria* memoria) {
    Evaluacion ev;
    ev.error = verificarEntradas(r);
    if (!ev.error.isEmpty())
        return ev;
    // The tables are built only at the first evaluation that brings this memory; later calls reuse
    // them even if another bd is passed.
    if (memoria && !memoria->tablas)
        memoria->tablas.emplace(bd);

    // Keyed by commune code, so a commune whose costs failed once fails the same way for the rest
    // of the run without a new reading.
    const ResolucionCostos costos = leer(memoria ? &memoria->costos : nullptr, codigoComuna, [&] {
        return memoria ? memoria->tablas->costos(codigoComuna)
                       : ResolverCostosUnitarios(codigoComuna, bd);
    });
    ev.nivelCostos = costos.nivel;
    ev.mensajeCostos = costos.mensaje;
    // The level and message were copied first, so the caller still sees which level was tried when
    // the costs are refused.
    if (!costos.ok()) {
        ev.error = costos.error;
        ev.fallaBase = costos.fallaBase;
        return ev;
    }

    Resultado res;
    res.hormigon = r.hormigon;
    res.nivelCostos = costos.nivel;
    res.claveCostos = costos.clave;
    res.mensajeCostos = costos.mensaje;
    res.costos = costos.costos;

    const Transito t = CalcularTransito(r);
    res.tmda = t.tmda;
    res.vp = t.vp;
    res.claseTmda = t.claseTmda;
    res.claseVp = t.claseVp;

    const Indices ind = CalcularIndices(r);
    res.indiceGr = ind.indiceGr;
    res.c1 = r.claseRugosidad;
    res.c2 = ind.c2;
    // For concrete c3 stays empty, which keeps it apart from a coefficient of zero.
    if (!r.hormigon)
        res.c3 = r.coefAhuellamiento;
    res.p = ind.p;
    res.claveCasoTipo = ArmarCasoTipo(r.hormigon, t.claseTmda, t.claseVp, ind.p, ind.indiceGr);
    res.casoTipo = casoTipoMostrado(r.hormigon, res.claveCasoTipo);

    CalcularCantidades(r, res.cantidades);
    const Politica pol = ElegirPolitica(r.hormigon, ind.p, r.reempLosas, res.cantidades);
    res.polSugerida = pol.accion;
    res.nomPolitica = pol.nombre;

    const BusquedaIndicadores ind2 =
        leer(memoria ? &memoria->indicadores : nullptr, res.claveCasoTipo + res.nomPolitica, [&] {
            return memoria ? memoria->tablas->indicadores(res.claveCasoTipo, res.nomPolitica)
                           : BuscarIndicadores(res.claveCasoTipo, res.nomPolitica, bd);
        });
    if (!ind2.ok()) {
        ev.error = ind2.error;
        ev.fallaBase = ind2.fallaBase;
        return ev;
    }
    // Rows come in ascending idCasoTipico and each one overrides the one before.
    const Indicador& fila = ind2.filas.last();
    res.bna = fila.bna;
    res.bc = fila.bc;
    res.tir = fila.tir;
    res.referidoPol = fila.referidoPol;
    // Needs cantidades and costos, both filled above.
    res.presupuesto = CalcularPresupuesto(r.hormigon, res.nomPolitica, res.cantidades, res.costos);

    // What the project will store to tell later whether its costs or indicators changed.
    // A hash per section would cost more than the evaluation: once per commune of a run.
    if (memoria) {
        // Same key as the cost cache, so each commune's fingerprint is computed once per run.
        auto h = memoria->huellasCostos.constFind(codigoComuna);
        if (h == memoria->huellasCostos.cend())
            h = memoria->huellasCostos.insert(codigoComuna,
                                              huellaCostos(costos.clave, costos.costos));
        res.huellaCostos = *h;
    } else {
        res.huellaCostos = huellaCostos(costos.clave, costos.costos);
    }
    QString error;
    // An empty cached text means not read yet: a successful fingerprint is always 32 hexadecimal
    // characters.
    res.huellaIndicadores = memoria ? memoria->huellaIndicadores : QString();
    if (res.huellaIndicadores.isEmpty())
        res.huellaIndicadores = huellaTablaIndicadores(bd, &error);
    // The table could not be read: this counts as a database fault, and nothing is cached, so the
    // next evaluation reads again.
    if (res.huellaIndicadores.isEmpty()) {
        ev.error = QStringLiteral("No se pudieron leer los indicadores económicos: %1").arg(error);
        ev.fallaBase = true;
        return ev;
    }
    if (memoria)
        memoria->huellaIndicadores = res.huellaIndicadores;

    ev.resultado = std::move(res);
    return ev;
}

} // namespace evaluation
