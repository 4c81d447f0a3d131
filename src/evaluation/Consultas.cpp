#include "evaluation/Consultas.h"

#include "scope/Territorio.h"

#include <QSqlError>
#include <QSqlQuery>

namespace evaluation {

namespace {

const char* const kColumnasCostos[] = {"SellAsf",  "Bacheo",     "Recapado", "RehabAsf",
                                       "SellJuGr", "ReemParLos", "RehabHCV"};

// A stored number; none for null, empty or non-numeric values.
std::optional<double> numero(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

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

ResolucionCostos ResolverCostosUnitarios(const QString& codigoComuna, QSqlDatabase bd) {
    static const QString kNacional = QStringLiteral("00000");
    const QString claves[] = {codigoComuna, scope::claveProvincia(codigoComuna),
                              scope::claveRegion(codigoComuna), kNacional};
    const QString niveles[] = {kNivelComunal, kNivelProvincial, kNivelRegional, kNivelNacional};

    ResolucionCostos res;
    // All candidate rows in one reading; the most local one wins.
    QSqlQuery q(bd);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT idCodigoLocal, SellAsf, Bacheo, Recapado, RehabAsf, "
                             "SellJuGr, ReemParLos, RehabHCV FROM CostosUnitarios "
                             "WHERE idCodigoLocal IN (?, ?, ?, ?)"));
    for (int i = 0; i < 4; ++i)
        q.addBindValue(claves[i]);
    if (!q.exec()) {
        res.nivel = kNivelNacional;
        res.error = QStringLiteral("No se pudieron leer los costos unitarios: %1")
                        .arg(q.lastError().text());
        return res;
    }
    int mejor = 4;
    QVariantList valores;
    while (q.next()) {
        const QString clave = q.value(0).toString();
        for (int i = 0; i < mejor; ++i) {
            if (clave.compare(claves[i], Qt::CaseInsensitive) == 0) {
                mejor = i;
                valores.clear();
                for (int c = 1; c <= 7; ++c)
                    valores.append(q.value(c));
                break;
            }
        }
    }
    q.finish();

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
    for (int c = 0; c < 7; ++c) {
        const std::optional<double> v = numero(valores.at(c));
        if (!v) {
            res.error = QStringLiteral("Falta el costo unitario %1 de la clave %2 (valores %3).")
                            .arg(QLatin1String(kColumnasCostos[c]), res.clave, res.nivel.toLower());
            return res;
        }
        res.costos[std::size_t(c)] = float(*v);
    }
    return res;
}

BusquedaIndicadores BuscarIndicadores(const QString& clave, const QString& nomPolitica,
                                      QSqlDatabase bd) {
    BusquedaIndicadores res;
    QSqlQuery q(bd);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT idCasoTipico, BNA, BC, TIR FROM IndicesModificados "
                             "WHERE substr(idCasoTipico, 1, 4) = ? AND NomPolitica = ? "
                             "ORDER BY idCasoTipico"));
    q.addBindValue(clave);
    q.addBindValue(nomPolitica);
    if (!q.exec()) {
        res.error = QStringLiteral("No se pudieron leer los indicadores económicos: %1")
                        .arg(q.lastError().text());
        return res;
    }
    while (q.next()) {
        Indicador fila;
        fila.idCasoTipico = q.value(0).toString();
        const std::optional<double> bna = numero(q.value(1));
        const std::optional<double> bc = numero(q.value(2));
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
        fila.tir = numero(q.value(3));
        fila.referidoPol = fila.idCasoTipico.mid(4, 1);
        res.filas.append(fila);
    }
    if (res.filas.isEmpty())
        res.error = QStringLiteral("No hay indicadores económicos para el caso tipo %1 con la "
                                   "política %2 en la tabla IndicesModificados.")
                        .arg(clave, nomPolitica);
    return res;
}

} // namespace evaluation
