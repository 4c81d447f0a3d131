#include "plan/PlanInversion.h"

#include "db/Consulta.h"

#include <QHash>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace plan {

namespace {

QString sinConexion() {
    return QStringLiteral("No hay conexión abierta con la base de datos de casos.");
}

// " AND <columna> = ?" when the reading is of one application year; the year is bound after
// the commune's name.
QString filtroAno(const std::optional<int>& ano,
                  const QString& columna = QStringLiteral("t.AnoPostulacion")) {
    return ano ? QStringLiteral(" AND %1 = ?").arg(columna) : QString();
}

QVariantList valores(const QString& nombreComuna, const std::optional<int>& ano) {
    return ano ? QVariantList{nombreComuna, *ano} : QVariantList{nombreComuna};
}

// Reads every row of a statement with the commune name (and the year) bound; `leerFila` turns
// each into a Fila. On failure no row is kept.
template <typename Fila, typename F>
Lectura<Fila> leer(const QSqlDatabase& bd, const QString& sentencia, const QString& nombreComuna,
                   const std::optional<int>& ano, const QString& queNoSeLeyo, F leerFila) {
    Lectura<Fila> r;
    if (!db::conectada(bd)) {
        r.error = sinConexion();
        return r;
    }
    db::Consulta q(bd, sentencia);
    if (q.ejecutar(valores(nombreComuna, ano)))
        while (q.siguiente())
            r.filas.append(leerFila(q));
    if (!q.ok()) {
        r.filas.clear();
        r.error =
            QStringLiteral("%1 de la comuna «%2»: %3").arg(queNoSeLeyo, nombreComuna, q.error());
    }
    return r;
}

} // namespace

QDate fechaEncuesta(const QString& texto) {
    // Read by hand: a formatted parse costs ten thousand projects a third of a second.
    const QStringView t = QStringView(texto).trimmed();
    if ((t.size() != 8 && t.size() != 10) || t[2] != u'-' || t[5] != u'-')
        return {};
    int partes[3] = {0, 0, 0};
    for (int p = 0, i = 0; i < t.size(); ++i) {
        if (i == 2 || i == 5) {
            ++p;
            continue;
        }
        if (!t[i].isDigit())
            return {};
        partes[p] = partes[p] * 10 + t[i].digitValue();
    }
    // Two-digit years are of this century.
    const int ano = t.size() == 8 ? 2000 + partes[2] : partes[2];
    return QDate(ano, partes[1], partes[0]);
}

QString filtroAnoPrograma(const std::optional<int>& ano) {
    return ano ? QStringLiteral(" AND idProyecto IN (SELECT idProyecto FROM InformacionTerreno"
                                " WHERE AnoPostulacion = ?)")
               : QString();
}

namespace {

// The commune's projects with their chosen result and executed work, the first twelve columns
// those filaFicha reads; `mas` adds columns after them.
QString consultaProyectos(const QString& mas, std::optional<int> ano) {
    return QStringLiteral("SELECT t.CalleCalz, t.IdentifCalz, t.InicioTramo, t.FinTramo,"
                          " t.idProyecto, t.TipoPav, r.PolMantenc, r.Presupuesto, r.BC,"
                          " t.AnoInform, e.Ano, e.CostoReal%1"
                          " FROM InformacionTerreno t"
                          " JOIN Comunas c ON c.idOficial = t.idOficial"
                          " LEFT JOIN ResultProcesam r"
                          " ON r.idProyecto = t.idProyecto AND r.Seleccionado = 1"
                          " LEFT JOIN Ejecuciones e ON e.idProyecto = t.idProyecto"
                          " WHERE c.NombreComuna = ?%2 ORDER BY t.idProyecto")
        .arg(mas, filtroAno(ano));
}

FilaFicha filaFicha(const db::Consulta& q) {
    FilaFicha f;
    f.calle = q.valor(0).toString();
    f.calzada = q.valor(1).toString();
    f.desde = q.valor(2).toString();
    f.hasta = q.valor(3).toString();
    f.idProyecto = q.valor(4).toLongLong();
    f.pavimento = q.valor(5).toString();
    f.accion = q.valor(6).toString();
    f.presupuesto = db::numero(q.valor(7));
    f.bc = db::numero(q.valor(8));
    f.fecha = fechaEncuesta(q.valor(9).toString());
    if (!q.valor(10).isNull())
        f.anoEjecucion = q.valor(10).toInt();
    f.costoReal = db::numero(q.valor(11));
    return f;
}

} // namespace

Lectura<FilaFicha> leerProyectosFicha(const QString& nombreComuna, const QSqlDatabase& bd,
                                      std::optional<int> ano) {
    // The same rows as the project-sheet view, read from its tables: the view also joins each
    // row to its region through a computed key, which costs a scan per project.
    return leer<FilaFicha>(bd, consultaProyectos(QString(), ano), nombreComuna, ano,
                           QStringLiteral("No se pudieron leer los proyectos"),
                           [](const db::Consulta& q) { return filaFicha(q); });
}

ListasComuna leerListas(const QString& nombreComuna, const QSqlDatabase& bd,
                        std::optional<int> ano) {
    // One pass over the commune's sections and their chosen results instead of two: on a
    // server each is a round trip, and ten thousand rows cost their reading twice.
    ListasComuna r;
    const Lectura<std::pair<FilaFicha, std::optional<FilaPrograma>>> todas =
        leer<std::pair<FilaFicha, std::optional<FilaPrograma>>>(
            bd, consultaProyectos(QStringLiteral(", r.idProyecto, r.InclProgram"), ano),
            nombreComuna, ano, QStringLiteral("No se pudieron leer los proyectos"),
            [](const db::Consulta& q) {
                const FilaFicha f = filaFicha(q);
                std::optional<FilaPrograma> p;
                // The programme lists the projects that have a result.
                if (!q.valor(12).isNull()) {
                    p = FilaPrograma{f.idProyecto, f.calle, f.calzada,
                                     f.desde,      f.hasta, f.presupuesto,
                                     f.accion,     f.bc,    q.valor(13).toInt() == 1};
                }
                return std::pair{std::move(f), std::move(p)};
            });
    if (!todas.ok()) {
        r.ficha.error = r.programa.error = todas.error;
        return r;
    }
    r.ficha.filas.reserve(todas.filas.size());
    for (const auto& [f, p] : todas.filas) {
        r.ficha.filas.append(f);
        if (p)
            r.programa.filas.append(*p);
    }
    // By ratio, highest first, a missing one last; equal ratios by project number, the order
    // read.
    std::stable_sort(r.programa.filas.begin(), r.programa.filas.end(),
                     [](const FilaPrograma& a, const FilaPrograma& b) {
                         if (a.bc.has_value() != b.bc.has_value())
                             return a.bc.has_value();
                         return a.bc && *a.bc > *b.bc;
                     });
    return r;
}

Lectura<FilaPrograma> leerProgramaComunal(const QString& nombreComuna, const QSqlDatabase& bd,
                                          std::optional<int> ano) {
    // The project number breaks ties, so equal ratios keep a stable order.
    return leer<FilaPrograma>(
        bd,
        QStringLiteral("SELECT CalleCalz, IdentifCalz, InicioTramo, FinTramo, Presupuesto,"
                       " PolMantenc, BC, idProyecto, InclProgram FROM ProgrInvComunal"
                       " WHERE NombreComuna = ?%1 ORDER BY BC DESC, idProyecto")
            .arg(filtroAnoPrograma(ano)),
        nombreComuna, ano, QStringLiteral("No se pudo leer el programa"),
        [](const db::Consulta& q) {
            FilaPrograma f;
            f.calle = q.valor(0).toString();
            f.calzada = q.valor(1).toString();
            f.desde = q.valor(2).toString();
            f.hasta = q.valor(3).toString();
            f.presupuesto = db::numero(q.valor(4));
            f.politica = q.valor(5).toString();
            f.bc = db::numero(q.valor(6));
            f.idProyecto = q.valor(7).toLongLong();
            f.incluido = q.valor(8).toInt() == 1;
            return f;
        });
}

namespace {

QString falloGuardar(const QString& motivo) {
    return QStringLiteral("No se pudo guardar la programación; no se cambió nada: %1").arg(motivo);
}

// Ticks per statement: on a server every statement is a round trip, and a commune's
// programme of thousands of projects goes in a few.
constexpr qsizetype kMarcasPorSentencia = 500;

// One UPDATE for `n` ticks, each a (project, 0/1) row of a VALUES list; both engines name its
// columns column1, column2. The casts give the server the values' types.
QString actualizacionMarcas(qsizetype n) {
    const QString fila = QStringLiteral("(CAST(? AS BIGINT), CAST(? AS INTEGER))");
    return QStringLiteral("UPDATE ResultProcesam SET InclProgram = (v.column2 = 1)"
                          " FROM (VALUES %1) AS v"
                          " WHERE ResultProcesam.idProyecto = v.column1"
                          " AND ResultProcesam.Seleccionado = 1")
        .arg(QStringList(n, fila).join(QStringLiteral(", ")));
}

// The ticks inside the caller's transaction; empty when stored.
QString escribirMarcas(const QList<Marca>& marcas, const QSqlDatabase& bd) {
    // A project listed twice keeps its last tick, as one update after another would leave it.
    QHash<qint64, bool> ultima;
    QList<qint64> orden;
    for (const Marca& m : marcas) {
        if (!ultima.contains(m.idProyecto))
            orden.append(m.idProyecto);
        ultima.insert(m.idProyecto, m.incluido);
    }
    std::unique_ptr<db::Consulta> llena; // prepared once, for every full statement
    for (qsizetype desde = 0; desde < orden.size(); desde += kMarcasPorSentencia) {
        const qsizetype n = std::min(kMarcasPorSentencia, orden.size() - desde);
        QVariantList valores;
        valores.reserve(2 * n);
        for (qsizetype i = desde; i < desde + n; ++i)
            valores << orden.at(i) << (ultima.value(orden.at(i)) ? 1 : 0);
        std::unique_ptr<db::Consulta> resto;
        db::Consulta* q = nullptr;
        if (n == kMarcasPorSentencia) {
            if (!llena)
                llena = std::make_unique<db::Consulta>(bd, actualizacionMarcas(n));
            q = llena.get();
        } else {
            resto = std::make_unique<db::Consulta>(bd, actualizacionMarcas(n));
            q = resto.get();
        }
        if (!q->ejecutar(valores))
            return q->error();
    }
    return {};
}

} // namespace

QString guardarProgramacion(const QList<Marca>& marcas, const QSqlDatabase& bd) {
    if (!db::conectada(bd))
        return sinConexion();
    db::Transaccion t(bd);
    if (!t.iniciada())
        return falloGuardar(t.error());
    const QString error = escribirMarcas(marcas, bd);
    if (!error.isEmpty())
        return falloGuardar(error);
    return t.confirmar() ? QString() : falloGuardar(t.error());
}

std::optional<double> leerPresupuestoPrograma(const QString& nombreComuna, int ano,
                                              const QSqlDatabase& bd, QString* error) {
    if (!db::conectada(bd)) {
        *error = sinConexion();
        return std::nullopt;
    }
    db::Consulta q(bd, QStringLiteral("SELECT p.Presupuesto FROM PresupuestoPrograma p"
                                      " JOIN Comunas c ON c.idOficial = p.idOficial"
                                      " WHERE c.NombreComuna = ? AND p.Ano = ?"));
    std::optional<double> uf;
    if (q.ejecutar({nombreComuna, ano}) && q.siguiente())
        uf = db::numero(q.valor(0));
    if (!q.ok()) {
        *error = QStringLiteral("No se pudo leer el presupuesto del programa de la comuna «%1»: %2")
                     .arg(nombreComuna, q.error());
        return std::nullopt;
    }
    return uf;
}

namespace {

// The commune's budget of one year replaced, inside the caller's transaction; empty when stored.
QString escribirPresupuesto(const QString& nombreComuna, const PresupuestoPrograma& p,
                            const QSqlDatabase& bd) {
    QString error;
    const bool ok =
        db::ejecutar(bd,
                     QStringLiteral("DELETE FROM PresupuestoPrograma WHERE Ano = ? AND idOficial IN"
                                    " (SELECT idOficial FROM Comunas WHERE NombreComuna = ?)"),
                     {p.ano, nombreComuna}, &error) &&
        (p.uf <= 0 ||
         db::ejecutar(bd,
                      QStringLiteral("INSERT INTO PresupuestoPrograma (idOficial, Ano, Presupuesto)"
                                     " SELECT idOficial, ?, ? FROM Comunas WHERE NombreComuna = ?"),
                      {p.ano, p.uf, nombreComuna}, &error));
    return ok ? QString() : error;
}

} // namespace

GuardadoProgramacion
guardarCambiosProgramacion(const QString& nombreComuna, const QList<Marca>& mostradas,
                           const QList<Marca>& marcas, const QSqlDatabase& bd,
                           const std::optional<PresupuestoPrograma>& presupuesto,
                           std::optional<int> ano) {
    GuardadoProgramacion r;
    if (!db::conectada(bd)) {
        r.error = sinConexion();
        return r;
    }
    db::Transaccion t(bd);
    if (!t.iniciada()) {
        r.error = falloGuardar(t.error());
        return r;
    }
    // A server locks the commune's rows until the end, so a second saver waits and then sees
    // these changes; the file's write transaction already lets one saver in at a time.
    QString sentencia = QStringLiteral("SELECT r.idProyecto, r.InclProgram FROM ResultProcesam r"
                                       " JOIN InformacionTerreno t ON t.idProyecto = r.idProyecto"
                                       " JOIN Comunas c ON c.idOficial = t.idOficial"
                                       " WHERE c.NombreComuna = ? AND r.Seleccionado = 1") +
                        filtroAno(ano);
    if (db::motor(bd) == db::Motor::PostgreSQL)
        sentencia += QStringLiteral(" FOR UPDATE OF r");
    QHash<qint64, bool> guardadas;
    {
        db::Consulta q(bd, sentencia);
        if (q.ejecutar(valores(nombreComuna, ano)))
            while (q.siguiente())
                guardadas.insert(q.valor(0).toLongLong(), q.valor(1).toInt() == 1);
        if (!q.ok()) {
            r.error = falloGuardar(q.error());
            return r;
        }
    }
    QHash<qint64, bool> vistas;
    for (const Marca& m : mostradas)
        vistas.insert(m.idProyecto, m.incluido);
    r.modificada = guardadas != vistas;
    QList<Marca> cambios;
    for (const Marca& m : marcas) {
        const auto v = vistas.constFind(m.idProyecto);
        if (v == vistas.cend() || *v != m.incluido)
            cambios.append(m);
    }
    QString error = escribirMarcas(cambios, bd);
    if (error.isEmpty() && presupuesto)
        error = escribirPresupuesto(nombreComuna, *presupuesto, bd);
    if (!error.isEmpty() || !t.confirmar()) {
        r.error = falloGuardar(error.isEmpty() ? t.error() : error);
        r.modificada = false;
    }
    return r;
}

QString textoProyectoMarcado(const QString& calle, const QString& calzada, const QString& desde,
                             const QString& hasta) {
    return calle + QStringLiteral("  (Calzada: ") + calzada + QStringLiteral(")  Desde: ") + desde +
           QStringLiteral(" Hasta: ") + hasta;
}

} // namespace plan
