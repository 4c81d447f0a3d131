/*
 * Reads unit costs and economic indicators from the case database and turns them into the results
 * an evaluation takes. Two paths lead there: ResolverCostosUnitarios and BuscarIndicadores read
 * per call, while TablasEvaluacion reads each table once, whole. Both paths hand their raw rows to
 * the same helpers, resolverCostos and armarBusqueda. A commune or typical case therefore gets the
 * same answer and the same messages either way. A failure to read the database is flagged with
 * fallaBase, kept apart from a missing row or value.
 */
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

// Any level other than the three local ones, the national one included, gets the default-values
// message.
QString mensajeNivelCostos(const QString& nivel) {
    if (nivel == kNivelComunal)
        return QStringLiteral("Costos Unitarios: valores comunales");
    if (nivel == kNivelProvincial)
        return QStringLiteral("Costos Unitarios: valores provinciales");
    if (nivel == kNivelRegional)
        return QStringLiteral("Costos Unitarios: valores regionales");
    return QStringLiteral("Costos Unitarios: valores por defecto");
}

namespace {

// A commune's costs from the sets read: the most local of its keys wins.
ResolucionCostos resolverCostos(const QString& codigoComuna, const costs::LecturaCostos& lectura) {
    static const QString kNacional = QStringLiteral("00000");
    // Candidate keys run from most to least local. The index in this list is the level, so
    // claves[i] and niveles[i] must stay in step.
    const QStringList claves = {codigoComuna, scope::claveProvincia(codigoComuna),
                                scope::claveRegion(codigoComuna), kNacional};
    const QString niveles[] = {kNivelComunal, kNivelProvincial, kNivelRegional, kNivelNacional};

    ResolucionCostos res;
    if (!lectura.ok()) {
        res.nivel = kNivelNacional;
        res.fallaBase = true;
        res.error =
            QStringLiteral("No se pudieron leer los costos unitarios: %1").arg(lectura.error);
        return res;
    }
    // mejor starts past the last key, at 4, and can only fall, because the inner loop tries only
    // keys more local than the best found so far. Row order therefore does not change the winner,
    // and of two sets with the same key the first one read wins. Example: a region row (index 2)
    // then a commune row (index 0) leave mejor at 0, and the reverse order gives the same result.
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
    // With no matching row at all (mejor 4), the level, key and message are still those of the
    // national set, so callers can show them beside the error.
    res.nivel = niveles[nivel];
    res.clave = claves[nivel];
    res.mensaje = mensajeNivelCostos(res.nivel);
    if (mejor == 4) {
        res.error = QStringLiteral("No hay costos unitarios nacionales (clave 00000) en la base "
                                   "de datos. Ingréselos en «Costos Unitarios».");
        return res;
    }
    // res.costos[c] takes the cost of action kCostos[c]. The first value that is not a number
    // stops the loop: the earlier entries are already filled, and the later ones stay as they were
    // initialized.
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

QString noSeLeyeronIndicadores(const QString& motivo) {
    return QStringLiteral("No se pudieron leer los indicadores económicos: %1").arg(motivo);
}

// The indicator rows of one typical case and policy as an evaluation takes them; a row without
// BNA or B/C is an error.
BusquedaIndicadores armarBusqueda(const QString& clave, const QString& nomPolitica,
                                  const QList<TablasEvaluacion::FilaIndicador>& filas) {
    BusquedaIndicadores res;
    for (const TablasEvaluacion::FilaIndicador& f : filas) {
        Indicador fila;
        fila.idCasoTipico = f.idCasoTipico;
        const std::optional<double> bna = db::numero(f.bna);
        const std::optional<double> bc = db::numero(f.bc);
        if (!bna || !bc) {
            res.error = QStringLiteral("Falta el %1 del caso tipo %2 (política %3) en la tabla "
                                       "IndicesModificados.")
                            .arg(!bna ? QStringLiteral("BNA") : QStringLiteral("B/C"),
                                 fila.idCasoTipico, nomPolitica);
            // On the first row lacking BNA or B/C, every row gathered so far is dropped, so a
            // failed search never carries partial rows.
            res.filas.clear();
            return res;
        }
        fila.bna = *bna;
        fila.bc = *bc;
        // TIR may be absent; it then stays an empty optional rather than causing an error.
        fila.tir = db::numero(f.tir);
        // mid gives an empty string when the identifier has four characters or fewer.
        fila.referidoPol = fila.idCasoTipico.mid(4, 1);
        res.filas.append(fila);
    }
    // An empty result is an error too. A database failure never reaches this helper, so fallaBase
    // stays false here.
    if (res.filas.isEmpty())
        res.error = QStringLiteral("No hay indicadores económicos para el caso tipo %1 con la "
                                   "política %2 en la tabla IndicesModificados.")
                        .arg(clave, nomPolitica);
    return res;
}

// The first `n` characters as the database's substr counts them (a surrogate pair is one).
QString primeros(const QString& texto, int n) {
    // i counts UTF-16 units while k counts characters; a high surrogate followed by another unit
    // advances two units. Example: an identifier whose first character is a surrogate pair,
    // followed by three ASCII letters, keeps five units for n = 4.
    qsizetype i = 0;
    for (int k = 0; k < n && i < texto.size(); ++k)
        i += texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
    return texto.left(i);
}

} // namespace

// The keys passed to the reading are the same four that resolverCostos tries.
ResolucionCostos ResolverCostosUnitarios(const QString& codigoComuna, const QSqlDatabase& bd) {
    // All candidate rows in one reading; the most local one wins.
    return resolverCostos(
        codigoComuna,
        costs::leerConjuntos({codigoComuna, scope::claveProvincia(codigoComuna),
                              scope::claveRegion(codigoComuna), QStringLiteral("00000")},
                             bd));
}

BusquedaIndicadores BuscarIndicadores(const QString& clave, const QString& nomPolitica,
                                      const QSqlDatabase& bd) {
    db::Consulta q(bd, QStringLiteral("SELECT idCasoTipico, BNA, BC, TIR FROM IndicesModificados "
                                      "WHERE substr(idCasoTipico, 1, 4) = ? AND NomPolitica = ? "
                                      "ORDER BY idCasoTipico"));
    QList<TablasEvaluacion::FilaIndicador> filas;
    // Rows arrive in ascending idCasoTipico, as armarBusqueda and BusquedaIndicadores::filas
    // expect. q.ok() is checked after the loop, so a failure in either executing or stepping is
    // reported as a database failure.
    if (q.ejecutar({clave, nomPolitica}))
        while (q.siguiente())
            filas.append({q.valor(0).toString(), q.valor(1), q.valor(2), q.valor(3)});
    if (!q.ok()) {
        BusquedaIndicadores res;
        res.fallaBase = true;
        res.error = noSeLeyeronIndicadores(q.error());
        return res;
    }
    return armarBusqueda(clave, nomPolitica, filas);
}

// Costs and indicators are both read at construction. A failed cost read is kept inside costos_
// and reported by every costos() call. A failed indicator read is kept in errorIndicadores_.
TablasEvaluacion::TablasEvaluacion(const QSqlDatabase& bd) : costos_(costs::leerTodos(bd)) {
    // In the order each typical case's own reading gives its rows.
    db::Consulta q(bd, QStringLiteral("SELECT idCasoTipico, BNA, BC, TIR, NomPolitica"
                                      " FROM IndicesModificados ORDER BY idCasoTipico"));
    if (q.ejecutar())
        while (q.siguiente()) {
            const QString id = q.valor(0).toString();
            // The key uses primeros so that grouping counts characters as the SQL substr in
            // BuscarIndicadores does. The ORDER BY keeps each group ascending, so both paths give
            // the same rows in the same order.
            indicadores_[{primeros(id, 4), q.valor(4).toString()}].append(
                {id, q.valor(1), q.valor(2), q.valor(3)});
        }
    if (!q.ok()) {
        // Rows already grouped before a failure are cleared, so no partial table answers later
        // calls.
        indicadores_.clear();
        errorIndicadores_ = noSeLeyeronIndicadores(q.error());
    }
}

ResolucionCostos TablasEvaluacion::costos(const QString& codigoComuna) const {
    return resolverCostos(codigoComuna, costos_);
}

BusquedaIndicadores TablasEvaluacion::indicadores(const QString& clave,
                                                  const QString& nomPolitica) const {
    if (!errorIndicadores_.isEmpty()) {
        BusquedaIndicadores res;
        res.fallaBase = true;
        res.error = errorIndicadores_;
        return res;
    }
    // A clave and policy that were never read give an empty list. armarBusqueda reports that as no
    // indicators, not as a database failure.
    return armarBusqueda(clave, nomPolitica, indicadores_.value({clave, nomPolitica}));
}

} // namespace evaluation
