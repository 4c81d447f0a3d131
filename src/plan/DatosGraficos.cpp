/*
 * Turns a commune's programme rows and P readings into chart data without any widget. Rows become
 * plain projects in list order, and the curve accumulates cost and net benefit in B/C order.
 * Budgets are summed per action and per policy, and P values are counted in half-point classes.
 * For the programme set, only ticked projects and their sections count, and no optimum is
 * computed.
 */
#include "plan/DatosGraficos.h"

#include "evaluation/Resultado.h"

#include "db/Consulta.h"

#include <cmath>

namespace plan::graficos {

// Two actions map to the basic policy and two to the intermediate one; any other action, an empty
// one included, comes back unchanged.
QString politicaDeAccion(const QString& accion) {
    using namespace evaluation;
    if (accion == kAccionSelloGrietas || accion == kAccionSelloAsfaltico)
        return kPoliticaBasica;
    if (accion == kAccionReemplazoLosas || accion == kAccionRecapadoAsfaltico)
        return kPoliticaIntermedia;
    return accion;
}

std::vector<seleccion::Proyecto> proyectos(const QList<FilaPrograma>& filas,
                                           const QList<bool>& fijos) {
    std::vector<seleccion::Proyecto> ps;
    ps.reserve(std::size_t(filas.size()));
    for (qsizetype i = 0; i < filas.size(); ++i) {
        const FilaPrograma& f = filas.at(i);
        // A row past the end of fijos is not fixed, so the default empty list leaves every project
        // free.
        ps.push_back({f.idProyecto, f.presupuesto, f.bc, i < fijos.size() && fijos.at(i)});
    }
    return ps;
}

namespace {

// The linear search keeps groups in order of first appearance. An empty name joins "(sin dato)",
// and a row without a budget adds 0 UF but still counts.
void sumar(QList<Grupo>& grupos, const QString& nombre, double uf) {
    const QString n = nombre.isEmpty() ? QStringLiteral("(sin dato)") : nombre;
    for (Grupo& g : grupos)
        if (g.nombre == n) {
            ++g.cantidad;
            g.uf += uf;
            return;
        }
    grupos.append({n, 1, uf});
}

} // namespace

Datos armar(const QList<FilaPrograma>& todas, const QList<IndiceP>& indicesP, double presupuesto,
            Conjunto conjunto) {
    Datos d;
    const bool programa = conjunto == Conjunto::Programa;
    QList<FilaPrograma> filas;
    QSet<qint64> ids;
    // ids remembers the kept projects so that P readings of unticked projects can be skipped
    // below.
    for (const FilaPrograma& f : todas)
        if (!programa || f.incluido) {
            filas.append(f);
            ids.insert(f.idProyecto);
        }
    const std::vector<seleccion::Proyecto> ps = proyectos(filas);
    const std::vector<std::size_t> orden = seleccion::ordenBC(ps);
    d.curva.reserve(qsizetype(orden.size()) + 1);
    // The curve starts at the origin, so it has one point more than there are projects.
    d.curva.append(QPointF(0, 0));
    double costo = 0, beneficio = 0;
    for (std::size_t i : orden) {
        costo += double(seleccion::costoEntero(ps[i]));
        beneficio += seleccion::beneficioNeto(ps[i]);
        d.curva.append(QPointF(costo, beneficio));
    }
    if (presupuesto > 0)
        d.presupuesto = presupuesto;
    if (presupuesto > 0 && !programa) {
        const seleccion::Resultado r = seleccion::optima(ps, presupuesto);
        d.optimo = QPointF(double(r.costo), r.beneficioNeto);
        d.optimoProbado = r.probado;
    }
    for (const FilaPrograma& f : filas) {
        const double uf = f.presupuesto.value_or(0);
        sumar(d.porAccion, f.politica, uf);
        sumar(d.porPolitica, politicaDeAccion(f.politica), uf);
    }
    // The class is floor(2P) clamped to 0..9: P 2,4 gives floor(4,8) = 4, and P 5,0 gives 10,
    // which is clamped into class 9.
    for (const IndiceP& i : indicesP) {
        if (programa && !ids.contains(i.idProyecto))
            continue;
        const std::optional<double>& p = i.p;
        // A missing, infinite or negative P counts in sinP instead of a class.
        if (!p || !std::isfinite(*p) || *p < 0) {
            ++d.sinP;
            continue;
        }
        // P carries one decimal; the small margin keeps 0,5 out of the class below.
        d.clasesP[std::size_t(std::clamp(int(std::floor(*p * 2 + 1e-9)), 0, kClasesP - 1))]++;
    }
    return d;
}

Lectura<IndiceP> leerIndicesP(const QString& nombreComuna, const QSqlDatabase& bd) {
    Lectura<IndiceP> r;
    db::Consulta q(bd, QStringLiteral("SELECT t.idProyecto, p.P FROM InformacionTerreno t"
                                      " JOIN Comunas c ON c.idOficial = t.idOficial"
                                      " LEFT JOIN InformacionProcesada p"
                                      " ON p.idProyecto = t.idProyecto"
                                      " WHERE c.NombreComuna = ?"));
    // The LEFT JOIN yields one row per section, with a null P where no processed row exists. On a
    // failed query, any partial rows are dropped and only the error remains.
    if (q.ejecutar({nombreComuna}))
        while (q.siguiente())
            r.filas.append({q.valor(0).toLongLong(),
                            q.valor(1).isNull() ? std::nullopt
                                                : std::optional<double>(q.valor(1).toDouble())});
    if (!q.ok()) {
        r.filas.clear();
        r.error = QStringLiteral("No se pudo leer el índice P de la comuna «%1»: %2")
                      .arg(nombreComuna, q.error());
    }
    return r;
}

} // namespace plan::graficos
