#include "evaluation/Evaluacion.h"

#include "evaluation/Calculos.h"
#include "evaluation/Consultas.h"

namespace evaluation {

namespace {

// Doubling a day total must still fit in 32 bits.
constexpr double kMaximoDiario = 1073741823.0;

QString debeSerPositivo(const QString& campo) {
    return QStringLiteral("No se puede evaluar: «%1» debe ser mayor que 0.").arg(campo);
}

} // namespace

QString verificarEntradas(const RegistroEncuesta& r) {
    // Written as !(x > 0) so that a value that is not a number is refused as well.
    if (!(r.largTramo > 0))
        return debeSerPositivo(QStringLiteral("Longitud"));
    if (!(r.anchoTramo > 0))
        return debeSerPositivo(QStringLiteral("Ancho"));
    if (!(r.noPistas > 0))
        return debeSerPositivo(QStringLiteral("Pistas"));
    if (r.hormigon) {
        if (!(r.noLosas > 0))
            return debeSerPositivo(QStringLiteral("N° de losas"));
        if (!(r.anchoLosas > 0))
            return debeSerPositivo(QStringLiteral("Ancho de losas"));
        if (!(r.largoLosas > 0))
            return debeSerPositivo(QStringLiteral("Largo de losas"));
    }
    for (double conteo :
         {r.vlFp, r.buFp, r.c2eFp, r.cMas2eFp, r.vlPp, r.buPp, r.c2ePp, r.cMas2ePp}) {
        if (!(conteo >= 0))
            return QStringLiteral(
                "No se puede evaluar: los conteos de tránsito no pueden ser negativos.");
    }
    // Trucks of more than two axles weigh 4.75 in the heavy total, which can thus outgrow the
    // total of all vehicles: both must fit.
    if (!(totalDiario(r) <= kMaximoDiario && totalDiarioPesados(r) <= kMaximoDiario))
        return QStringLiteral("No se puede evaluar: el tránsito diario del tramo es demasiado "
                              "alto. Revise los conteos de tránsito.");
    return {};
}

namespace {

// A reading through the memory when there is one.
template <typename T, typename F>
T leer(QHash<QString, T>* memoria, const QString& clave, F lectura) {
    if (!memoria)
        return lectura();
    auto it = memoria->constFind(clave);
    if (it == memoria->constEnd())
        it = memoria->insert(clave, lectura());
    return *it;
}

} // namespace

Evaluacion evaluar(const RegistroEncuesta& r, const QString& codigoComuna, QSqlDatabase bd,
                   Memoria* memoria) {
    Evaluacion ev;
    ev.error = verificarEntradas(r);
    if (!ev.error.isEmpty())
        return ev;

    const ResolucionCostos costos = leer(memoria ? &memoria->costos : nullptr, codigoComuna,
                                         [&] { return ResolverCostosUnitarios(codigoComuna, bd); });
    ev.nivelCostos = costos.nivel;
    ev.mensajeCostos = costos.mensaje;
    if (!costos.ok()) {
        ev.error = costos.error;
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
        leer(memoria ? &memoria->indicadores : nullptr, res.claveCasoTipo + res.nomPolitica,
             [&] { return BuscarIndicadores(res.claveCasoTipo, res.nomPolitica, bd); });
    if (!ind2.ok()) {
        ev.error = ind2.error;
        return ev;
    }
    // Rows come in ascending idCasoTipico and each one overrides the one before.
    const Indicador& fila = ind2.filas.last();
    res.bna = fila.bna;
    res.bc = fila.bc;
    res.tir = fila.tir;
    res.referidoPol = fila.referidoPol;
    res.presupuesto = CalcularPresupuesto(r.hormigon, res.nomPolitica, res.cantidades, res.costos);

    ev.resultado = std::move(res);
    return ev;
}

} // namespace evaluation
