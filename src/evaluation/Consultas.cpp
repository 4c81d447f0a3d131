#include "evaluation/Consultas.h"

#include "costs/CostosUnitarios.h"
#include "db/Consulta.h"
#include "scope/Territorio.h"

namespace evaluation {

namespace {

// The actions of the budget's cost numbers 1 to 7.
const costs::Accion kCostos[] = {costs::SellAsf,  costs::Bacheo,   costs::Recapado,
                                 costs::RehabAsf, costs::SellJuGr, costs::ReemParLos,
                                 costs::RehabHCV};

} // namespace

QString mensajeNivelCostos(const QString& nivel) {
    if (nivel == kNivelComunal)
        return QStringLiteral("Costos Unitarios: valores comunales");
    if (nivel == kNivelProvincial)
        return QStringLiteral("Costos Unitarios: valores provinciales");
    if (nivel == kNivelRegional)
        return QStringLiteral("Costos Unitarios: valores regionales");
    return QStringLiteral("Costos Unitarios: valores por defecto");
}

ResolucionCostos ResolverCostosUnitarios(const QString& codigoComuna, const QSqlDatabase& bd) {
    static const QString kNacional = QStringLiteral("00000");
    const QStringList claves = {codigoComuna, scope::claveProvincia(codigoComuna),
                                scope::claveRegion(codigoComuna), kNacional};
    const QString niveles[] = {kNivelComunal, kNivelProvincial, kNivelRegional, kNivelNacional};

    ResolucionCostos res;
    // All candidate rows in one reading; the most local one wins.
    const costs::LecturaCostos lectura = costs::leerConjuntos(claves, bd);
    if (!lectura.ok()) {
        res.nivel = kNivelNacional;
        res.fallaBase = true;
        res.error =
            QStringLiteral("No se pudieron leer los costos unitarios: %1").arg(lectura.error);
        return res;
    }
    int mejor = 4;
    costs::CostosGuardados valores;
    for (const costs::Conjunto& c : lectura.conjuntos) {
        for (int i = 0; i < mejor; ++i) {
            if (c.clave.compare(claves[i], Qt::CaseInsensitive) == 0) {
                mejor = i;
                valores = c.costos;
                break;
            }
        }
    }

    // A commune, province or region without its own row falls back to the national set, which
    // is then reported as the default values whether or not the national row exists.
    const int nivel = mejor < 3 ? mejor : 3;
    res.nivel = niveles[nivel];
    res.clave = claves[nivel];
    res.mensaje = mensajeNivelCostos(res.nivel);
    if (mejor == 4) {
        res.error = QStringLiteral("No hay costos unitarios nacionales (clave 00000) en la base "
                                   "de datos. Ingréselos en «Costos Unitarios».");
        return res;
    }
    for (std::size_t c = 0; c < res.costos.size(); ++c) {
        const std::optional<double> v = db::numero(valores[kCostos[c]]);
        if (!v) {
            res.error = QStringLiteral("Falta el costo unitario %1 de la clave %2 (valores %3).")
                            .arg(costs::columna(kCostos[c]), res.clave, res.nivel.toLower());
            return res;
        }
        res.costos[c] = *v;
    }
    return res;
}

BusquedaIndicadores BuscarIndicadores(const QString& clave, const QString& nomPolitica,
                                      const QSqlDatabase& bd) {
    BusquedaIndicadores res;
    db::Consulta q(bd, QStringLiteral("SELECT idCasoTipico, BNA, BC, TIR FROM IndicesModificados "
                                      "WHERE substr(idCasoTipico, 1, 4) = ? AND NomPolitica = ? "
                                      "ORDER BY idCasoTipico"));
    if (!q.ejecutar({clave, nomPolitica})) {
        res.fallaBase = true;
        res.error =
            QStringLiteral("No se pudieron leer los indicadores económicos: %1").arg(q.error());
        return res;
    }
    while (q.siguiente()) {
        Indicador fila;
        fila.idCasoTipico = q.valor(0).toString();
        const std::optional<double> bna = db::numero(q.valor(1));
        const std::optional<double> bc = db::numero(q.valor(2));
        if (!bna || !bc) {
            res.error = QStringLiteral("Falta el %1 del caso tipo %2 (política %3) en la tabla "
                                       "IndicesModificados.")
                            .arg(!bna ? QStringLiteral("BNA") : QStringLiteral("B/C"),
                                 fila.idCasoTipico, nomPolitica);
            res.filas.clear();
            return res;
        }
        fila.bna = *bna;
        fila.bc = *bc;
        fila.tir = db::numero(q.valor(3));
        fila.referidoPol = fila.idCasoTipico.mid(4, 1);
        res.filas.append(fila);
    }
    if (!q.ok()) {
        res.filas.clear();
        res.fallaBase = true;
        res.error =
            QStringLiteral("No se pudieron leer los indicadores económicos: %1").arg(q.error());
        return res;
    }
    if (res.filas.isEmpty())
        res.error = QStringLiteral("No hay indicadores económicos para el caso tipo %1 con la "
                                   "política %2 en la tabla IndicesModificados.")
                        .arg(clave, nomPolitica);
    return res;
}

} // namespace evaluation
