/*
 * Checks a survey record before it is saved or evaluated, and builds the warnings a surveyor sees.
 * The plausible ranges live in one static table, limitesEncuesta: valorImposible reads it for
 * refusals and valoresInusuales for warnings. verificarEntradas ends with valorImposible, and
 * avisosEntradas starts from valoresInusuales. Per-lane figures become not a number when there are
 * no lanes, and that fails every range comparison, so the table stays silent until the lane count
 * itself is fixed. The identification check reads the column table through each column's saved
 * value.
 */
#include "evaluation/Entradas.h"

#include "evaluation/Calculos.h"
#include "evaluation/ColumnasEncuesta.h"
#include "fields/TextoNumero.h"

#include <cmath>
#include <limits>

namespace evaluation {

namespace {

// Doubling a day total must still fit in 32 bits.
constexpr double kMaximoDiario = 1073741823.0;

QString debeSerPositivo(const QString& campo) {
    return QStringLiteral("No se puede evaluar: «%1» debe ser mayor que 0.").arg(campo);
}

// Vehicles of an hour per lane; not a number without lanes, so that no limit applies.
double porPista(double vehiculos, double pistas) {
    // Example: 3 000 vehicles on 2 lanes give 1 500. With 0 lanes the result is not a number, no
    // range comparison fires, and verificarEntradas reports the lanes through its own check
    // instead.
    return pistas > 0 ? vehiculos / pistas : std::numeric_limits<double>::quiet_NaN();
}

// Whole values grouped by thousands; others with a decimal from a hundred on, else two.
QString cifra(double v) {
    // Examples: 1200 takes the grouped form, 120,57 takes one decimal, and 2,346 is rounded to
    // 2,35 before textoPlano writes it.
    if (v == std::floor(v))
        return fields::textoAgrupado(v);
    if (std::fabs(v) >= 100)
        return fields::textoUnDecimal(v);
    return fields::textoPlano(std::round(v * 100) / 100);
}

QString medida(const LimiteEncuesta& l, double v) {
    return cifra(v) + QLatin1Char(' ') + l.unidad;
}

} // namespace

// Each entry gives the magnitude, the source columns, the unit and how the value is computed, then
// minimo, minimoUsual, maximoUsual and maximo. A bound left as nullopt is never checked.
const QList<LimiteEncuesta>& limitesEncuesta() {
    // Urban practice: a section runs between intersections of blocks of 80 to 150 m, and a
    // kilometre is already many blocks; a lane is 2,75 to 3,5 m wide, a carriageway of five lanes
    // with parking about 20 m; an urban lane passes some 1 800 vehicles an hour at saturation,
    // and not even a motorway lane passes 3 000.
    static const QList<LimiteEncuesta> l{
        {QStringLiteral("Longitud del tramo"),
         {QStringLiteral("LargTramo")},
         QStringLiteral("m"),
         [](const RegistroEncuesta& r) { return r.largTramo; },
         1.0,
         10.0,
         1000.0,
         10000.0},
        {QStringLiteral("Ancho de la calzada"),
         {QStringLiteral("AnchoTramo")},
         QStringLiteral("m"),
         [](const RegistroEncuesta& r) { return r.anchoTramo; },
         2.0,
         3.0,
         25.0,
         60.0},
        {QStringLiteral("Ancho por pista"),
         {QStringLiteral("AnchoTramo"), QStringLiteral("NoPistas")},
         QStringLiteral("m"),
         [](const RegistroEncuesta& r) { return porPista(r.anchoTramo, r.noPistas); },
         std::nullopt,
         2.5,
         7.0,
         std::nullopt},
        {QStringLiteral("Tránsito fuera de punta"),
         {QStringLiteral("VLfp"), QStringLiteral("BUfp"), QStringLiteral("C2Efp"),
          QStringLiteral("C+2Efp"), QStringLiteral("NoPistas")},
         QStringLiteral("vehículos por hora y pista"),
         [](const RegistroEncuesta& r) {
             // The four vehicle classes are added as counted, without weights, and then divided by
             // the lanes.
             return porPista(r.vlFp + r.buFp + r.c2eFp + r.cMas2eFp, r.noPistas);
         },
         std::nullopt,
         std::nullopt,
         1200.0,
         3000.0},
        {QStringLiteral("Tránsito en hora punta"),
         {QStringLiteral("VLpp"), QStringLiteral("BUpp"), QStringLiteral("C2Epp"),
          QStringLiteral("C+2Epp"), QStringLiteral("NoPistas")},
         QStringLiteral("vehículos por hora y pista"),
         [](const RegistroEncuesta& r) {
             return porPista(r.vlPp + r.buPp + r.c2ePp + r.cMas2ePp, r.noPistas);
         },
         std::nullopt,
         std::nullopt,
         1800.0,
         3000.0},
    };
    return l;
}

// Limits are tried in table order, and within one limit the maximum is tried before the minimum.
// The first breach is returned, named by its first column. Example: a section of 12 000 m breaks
// LargTramo's maximum of 10 000.
std::optional<Observacion> valorImposible(const RegistroEncuesta& r) {
    for (const LimiteEncuesta& l : limitesEncuesta()) {
        const double v = l.valor(r);
        if (l.maximo && v > *l.maximo)
            return Observacion{l.columnas.first(),
                               QStringLiteral("%1: %2 no es posible en una calle urbana "
                                              "(máximo %3)")
                                   .arg(l.magnitud, medida(l, v), medida(l, *l.maximo))};
        if (l.minimo && v < *l.minimo)
            return Observacion{l.columnas.first(),
                               QStringLiteral("%1: %2 no es posible en una calle urbana "
                                              "(mínimo %3)")
                                   .arg(l.magnitud, medida(l, v), medida(l, *l.minimo))};
    }
    return std::nullopt;
}

// Each limit gives at most one warning: above maximoUsual, or else below minimoUsual. The possible
// bounds are not consulted here, so an impossible value is also warned about. Example: a 16 m road
// with 2 lanes gives 8 m per lane, above the usual 7, and is warned about.
QList<Observacion> valoresInusuales(const RegistroEncuesta& r) {
    QList<Observacion> o;
    for (const LimiteEncuesta& l : limitesEncuesta()) {
        const double v = l.valor(r);
        if (l.maximoUsual && v > *l.maximoUsual)
            o.append({l.columnas.first(),
                      QStringLiteral("%1: %2 es poco usual en una calle urbana (más de %3)")
                          .arg(l.magnitud, medida(l, v), medida(l, *l.maximoUsual))});
        else if (l.minimoUsual && v < *l.minimoUsual)
            o.append({l.columnas.first(),
                      QStringLiteral("%1: %2 es poco usual en una calle urbana (menos de %3)")
                          .arg(l.magnitud, medida(l, v), medida(l, *l.minimoUsual))});
    }
    return o;
}

QList<Observacion> avisosEntradas(const RegistroEncuesta& r) {
    QList<Observacion> o = valoresInusuales(r);
    // The no-traffic warning has no column, because it concerns all eight counts.
    if (sinTransito(r))
        o.append({QString(), QStringLiteral("todos los conteos de tránsito son 0")});
    // The slab warnings apply only to concrete, as in verificarEntradas, where the slab fields are
    // checked only for concrete.
    if (r.hormigon && numeroLosasDudoso(r.noLosas))
        o.append({QStringLiteral("NoLosas"),
                  QStringLiteral("%1 losas en el ancho de la calzada es poco usual (más de 5)")
                      .arg(cifra(r.noLosas))});
    if (r.hormigon && !anchoLosasCorresponde(r.noLosas, r.anchoLosas, r.anchoTramo))
        o.append({QStringLiteral("AnchoLosas"),
                  QStringLiteral("%1 losas de %2 m no corresponden al ancho de la calzada (%3 m)")
                      .arg(cifra(r.noLosas), cifra(r.anchoLosas), cifra(r.anchoTramo))});
    return o;
}

// Checks run in this order: dimensions, concrete slabs, the asphalt failure total, the sign of the
// counts, the daily totals, then the range table. Only the first failure becomes the message, so a
// zero lane count is reported as such rather than through a per-lane limit.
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
    // More than the whole surface cannot fail; the indices would be out of their range.
    if (const double total = totalFallas(r.baches, r.grietas, r.desprendim);
        !r.hormigon && totalFallasExcede(total))
        return QStringLiteral("No se puede evaluar: el «% Total» de fallas (%1) excede el 100% "
                              "del pavimento.")
            .arg(total);
    // Negative counts are refused before the daily totals are computed. For scale, kMaximoDiario
    // doubled is 2 147 483 646, one below the largest signed 32-bit value.
    for (double conteo :
         {r.vlFp, r.buFp, r.c2eFp, r.cMas2eFp, r.vlPp, r.buPp, r.c2ePp, r.cMas2ePp}) {
        // !(conteo >= 0) refuses negative values and values that are not numbers alike.
        if (!(conteo >= 0))
            return QStringLiteral(
                "No se puede evaluar: los conteos de tránsito no pueden ser negativos.");
    }
    // Trucks of more than two axles weigh 4.75 in the heavy total, which can thus outgrow the
    // total of all vehicles: both must fit.
    if (!(totalDiario(r) <= kMaximoDiario && totalDiarioPesados(r) <= kMaximoDiario))
        return QStringLiteral("No se puede evaluar: el tránsito diario del tramo es demasiado "
                              "alto. Revise los conteos de tránsito.");
    // This point is reached only with positive dimensions and lanes, so every per-lane figure is a
    // real number here.
    if (const std::optional<Observacion> o = valorImposible(r))
        return QStringLiteral("No se puede evaluar: %1.").arg(o->motivo);
    return {};
}

// Unlike verificarEntradas, it collects every gap instead of stopping at the first, and it ignores
// traffic counts and ranges. Example: an asphalt record with length 0 and failures of 60 + 30 + 20
// gives «Longitud» and the failure-total entry.
QStringList faltaParaEvaluar(const RegistroEncuesta& r) {
    QStringList falta;
    const auto positivo = [&](double valor, const char* campo) {
        if (!(valor > 0))
            falta << QString::fromUtf8(campo);
    };
    positivo(r.largTramo, "Longitud");
    positivo(r.anchoTramo, "Ancho");
    positivo(r.noPistas, "Pistas");
    if (r.hormigon) {
        positivo(r.noLosas, "N° de losas");
        positivo(r.anchoLosas, "Ancho de losas");
        positivo(r.largoLosas, "Largo de losas");
    } else if (totalFallasExcede(totalFallas(r.baches, r.grietas, r.desprendim))) {
        falta << QStringLiteral("un «% Total» de fallas de 100% o menos");
    }
    return falta;
}

// With the current table, the obligatory text columns are CalleCalz, InicioTramo and FinTramo. The
// value checked is what the save would store, trimmed of surrounding blanks, so an entry of only
// blanks counts as missing.
QStringList faltanIdentificacion(const RegistroEncuesta& r) {
    QStringList faltan;
    for (const ColumnaEncuesta& c : columnasEncuesta())
        if (c.tipo == TipoColumna::Texto && c.obligatoria &&
            c.acceso.guardado(r).toString().trimmed().isEmpty())
            faltan << c.nombre;
    return faltan;
}

QString verificarIdentificacion(const RegistroEncuesta& r) {
    const QStringList faltan = faltanIdentificacion(r);
    if (faltan.isEmpty())
        return {};
    // The message uses the caption of the first missing column, found again by its name.
    for (const ColumnaEncuesta& c : columnasEncuesta())
        if (c.nombre == faltan.first())
            return QStringLiteral("No se puede guardar: falta «%1».").arg(c.titulo);
    return {};
}

bool sinTransito(const RegistroEncuesta& r) {
    for (double conteo : {r.vlFp, r.buFp, r.c2eFp, r.cMas2eFp, r.vlPp, r.buPp, r.c2ePp, r.cMas2ePp})
        if (conteo != 0)
            return false;
    return true;
}

bool anchoLosasCorresponde(double noLosas, double anchoLosas, double anchoTramo) {
    const double producto = noLosas * anchoLosas;
    if (producto == anchoTramo)
        return true;
    // The exact match is tried first. Otherwise the gap is rounded to float before the comparison,
    // so a gap that prints as 0,1 passes and one of 0,15 does not. Example: 2 slabs of 3,5 on a
    // road of 7,2 differ by 0,2 and fail.
    return !(static_cast<float>(std::fabs(producto - anchoTramo)) > 0.1f);
}

bool numeroLosasDudoso(double noLosas) {
    return noLosas > 5;
}

double totalFallas(double baches, double grietas, double desprendim) {
    return baches + grietas + desprendim;
}

bool totalFallasExcede(double total) {
    // Exactly 100 is allowed; only a total above it is refused.
    return total > 100;
}

// Only the four quantities of the other pavement are copied back from antes. The current
// pavement's four keep what this run computed.
void conservarCantidadesDelOtroPavimento(Cantidades& c, bool hormigon, const Cantidades& antes) {
    if (hormigon) {
        c.selloSuperf = antes.selloSuperf;
        c.recapado = antes.recapado;
        c.bacheo = antes.bacheo;
        c.repavAsf = antes.repavAsf;
    } else {
        c.selloJuntBasica = antes.selloJuntBasica;
        c.selloJuntIntermedia = antes.selloJuntIntermedia;
        c.reemplLosas = antes.reemplLosas;
        c.repavHCV = antes.repavHCV;
    }
}

} // namespace evaluation
