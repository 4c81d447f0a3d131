/*
 * Reads and writes the CostosUnitarios table, which holds one column per Accion and a key per row:
 * a region, province or commune key, or the national one. leerFilas is the only reader;
 * leerConjuntos, leerTodos and leer narrow it by key. enVigor walks from a scope up to the nation
 * and takes the first key that has a row. reemplazar swaps a key's row inside a transaction. The
 * remaining functions give the texts for levels and actions.
 */
#include "costs/CostosUnitarios.h"

#include "db/Consulta.h"
#include "fields/TextoNumero.h"
#include "scope/Territorio.h"

namespace costs {

QString columna(Accion accion) {
    // Indexed by the Accion value, so the Accion enumerators must run from 0 to kAcciones-1 in
    // this column order.
    static const char* const kColumnas[kAcciones] = {
        "SellJuGr", "ReemParLos", "RehabHCV", "SellAsf", "Recapado", "Bacheo", "RehabAsf"};
    return QLatin1String(kColumnas[accion]);
}

// Nacional falls through to the return after the switch, as does any value outside the
// enumeration.
QString titulo(Nivel nivel) {
    switch (nivel) {
    case Nivel::Regional:
        return QStringLiteral("Regional");
    case Nivel::Provincial:
        return QStringLiteral("Provincial");
    case Nivel::Comunal:
        return QStringLiteral("Comunal");
    case Nivel::Nacional:
        break;
    }
    return QStringLiteral("Nacional");
}

QString adjetivo(Nivel nivel) {
    switch (nivel) {
    case Nivel::Regional:
        return QStringLiteral("regionales");
    case Nivel::Provincial:
        return QStringLiteral("provinciales");
    case Nivel::Comunal:
        return QStringLiteral("comunales");
    case Nivel::Nacional:
        break;
    }
    return QStringLiteral("nacionales");
}

// Turns a name into the table key for its level through the scope lookups. Nacional ignores the
// name.
QString clave(Nivel nivel, const QString& nombre, const QSqlDatabase& bd) {
    switch (nivel) {
    case Nivel::Regional:
        return scope::codigoRegion(nombre, bd);
    case Nivel::Provincial:
        return scope::claveCostosProvincia(nombre, bd);
    case Nivel::Comunal:
        return scope::codigoComuna(nombre, bd);
    case Nivel::Nacional:
        break;
    }
    return kClaveNacional;
}

namespace {

// The columns named in Accion order, so each cost lands in its place whatever the table's order.
const QString& listaColumnas() {
    // Built once, on first use, for example "SellJuGr, ReemParLos, …, RehabAsf". Both the SELECT
    // and the INSERT rely on this single order.
    static const QString lista = [] {
        QStringList c;
        for (int i = 0; i < kAcciones; ++i)
            c << columna(Accion(i));
        return c.join(QStringLiteral(", "));
    }();
    return lista;
}

} // namespace

namespace {

// donde is appended right after the table name, so it must start with a space or be empty. Any
// failure clears the rows, so a partial read is never returned.
LecturaCostos leerFilas(const QSqlDatabase& bd, const QString& donde, const QVariantList& valores) {
    LecturaCostos r;
    db::Consulta q(bd, QStringLiteral("SELECT idCodigoLocal, %1 FROM CostosUnitarios%2")
                           .arg(listaColumnas(), donde));
    if (q.ejecutar(valores))
        while (q.siguiente()) {
            Conjunto c;
            c.clave = q.valor(0).toString();
            for (int i = 0; i < kAcciones; ++i) {
                const QVariant v = q.valor(i + 1);
                // A NULL cost becomes an invalid QVariant, which callers test with isValid.
                c.costos[i] = v.isNull() ? QVariant() : v;
            }
            r.conjuntos.append(std::move(c));
        }
    // Checked after the loop, so a failure while executing or while stepping through rows is
    // caught.
    if (!q.ok()) {
        r.conjuntos.clear();
        r.error = q.error();
    }
    return r;
}

} // namespace

// One placeholder per key, bound in order: {"A","B"} gives " WHERE idCodigoLocal IN (?, ?)" with A
// and B as values.
LecturaCostos leerConjuntos(const QStringList& claves, const QSqlDatabase& bd) {
    QStringList marcas;
    QVariantList valores;
    for (const QString& c : claves) {
        marcas << QStringLiteral("?");
        valores << c;
    }
    return leerFilas(
        bd, QStringLiteral(" WHERE idCodigoLocal IN (%1)").arg(marcas.join(QStringLiteral(", "))),
        valores);
}

LecturaCostos leerTodos(const QSqlDatabase& bd) {
    return leerFilas(bd, QString(), {});
}

// A missing row and a failed read both give nullopt. error is set only for a failure, and only
// when a pointer is given. With repeated keys, the first row wins.
std::optional<CostosGuardados> leer(const QString& clave, const QSqlDatabase& bd, QString* error) {
    LecturaCostos l = leerConjuntos({clave}, bd);
    if (!l.ok() && error)
        *error = l.error;
    if (l.conjuntos.isEmpty())
        return std::nullopt;
    return l.conjuntos.first().costos;
}

// The chosen level picks where the ladder starts. Provincial, for example, starts at index 1 and
// asks for claveProvincia(clave), claveRegion(clave) and the national key in one query. The first
// level whose key matches a row, ignoring case, gives the costs. When none matches, the result has
// neither costs nor error.
EnVigor enVigor(Nivel nivel, const QString& clave, const QSqlDatabase& bd) {
    // From the scope's own key up to the nation's, in the order the evaluation looks.
    const QList<std::pair<Nivel, QString>> escala{{Nivel::Comunal, clave},
                                                  {Nivel::Provincial, scope::claveProvincia(clave)},
                                                  {Nivel::Regional, scope::claveRegion(clave)},
                                                  {Nivel::Nacional, kClaveNacional}};
    const qsizetype desde = nivel == Nivel::Comunal      ? 0
                            : nivel == Nivel::Provincial ? 1
                            : nivel == Nivel::Regional   ? 2
                                                         : 3;
    QStringList claves;
    for (qsizetype i = desde; i < escala.size(); ++i)
        claves << escala[i].second;
    EnVigor r;
    const LecturaCostos l = leerConjuntos(claves, bd);
    if (!l.ok()) {
        r.error = l.error;
        return r;
    }
    // The outer condition stops at the first level found, and the break stops scanning rows for
    // that level.
    for (qsizetype i = desde; i < escala.size() && !r.costos; ++i)
        for (const Conjunto& c : l.conjuntos)
            if (c.clave.compare(escala[i].second, Qt::CaseInsensitive) == 0) {
                r.costos = c.costos;
                r.origen = escala[i].first;
                r.clave = escala[i].second;
                break;
            }
    return r;
}

// The delete and insert run inside one transaction, and an early return leaves it unconfirmed. The
// eight placeholders are the key followed by the seven costs, in the order of listaColumnas.
bool reemplazar(const QString& clave, const Costos& costos, const QSqlDatabase& bd,
                QString* error) {
    db::Transaccion t(bd);
    if (!t.iniciada()) {
        *error = t.error();
        return false;
    }
    QVariantList valores{clave};
    for (double c : costos)
        valores << c;
    if (!db::ejecutar(bd, QStringLiteral("DELETE FROM CostosUnitarios WHERE idCodigoLocal = ?"),
                      {clave}, error) ||
        !db::ejecutar(bd,
                      QStringLiteral("INSERT INTO CostosUnitarios (idCodigoLocal, %1)"
                                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(listaColumnas()),
                      valores, error))
        return false;
    if (t.confirmar())
        return true;
    *error = t.error();
    return false;
}

// A missing cost shows as an empty value after its "=". The lines follow the Accion order.
QString confirmacionReemplazo(Nivel nivel, const CostosGuardados& g) {
    const auto valor = [&](Accion a) {
        return g[a].isValid() ? fields::textoPlano(g[a].toDouble()) : QString();
    };
    const QStringList lineas{QStringLiteral("Existe registro ") + titulo(nivel) +
                                 QStringLiteral(": "),
                             QStringLiteral("Sello juntas y grietas (UF/ml)= ") + valor(SellJuGr),
                             QStringLiteral("Reemplazo de losas (UF/m2)= ") + valor(ReemParLos),
                             QStringLiteral("Repavimentación HCV (UF/m2)= ") + valor(RehabHCV),
                             QStringLiteral("Sello superficial Asf (UF/m2)= ") + valor(SellAsf),
                             QStringLiteral("Recapado asfáltico (UF/m2)= ") + valor(Recapado),
                             QStringLiteral("Bacheo profundo (UF/m2)= ") + valor(Bacheo),
                             QStringLiteral("Repavimentación Asf (UF/m2)= ") + valor(RehabAsf),
                             QStringLiteral("¿Desea reemplazar valores?")};
    // Carriage returns alone, as every multi-line message of the system.
    return lineas.join(QChar(13));
}

} // namespace costs
