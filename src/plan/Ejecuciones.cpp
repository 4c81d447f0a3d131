/*
 * Stores and reads the execution state of projects. marcarEjecutada and desmarcarEjecutada write
 * or delete a project's row in Ejecuciones, and leerEjecucion checks the year and cost typed in
 * the window. leerPendientes lists a commune's projects from earlier years that are neither
 * executed nor followed by a later inspection of their section. traerPendientes brings chosen
 * pending projects to a new year in one transaction: it locks their sections, rechecks each one
 * with the same query narrowed to one project, re-evaluates a copy and writes it as a new project.
 * Failures come back as Spanish messages, not status codes.
 */
#include "plan/Ejecuciones.h"

#include "db/Consulta.h"
#include "evaluation/Evaluacion.h"
#include "formats/Numero.h"
#include "survey/Correccion.h"
#include "survey/Guardado.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace plan {

namespace {

QString sinConexion() {
    return QStringLiteral("no hay conexión abierta con la base de datos de casos.");
}

// The pending projects of the commune: earlier years, no executed mark, and no inspection of
// their section after them (by survey date, then number). `soloEstos` narrows the reading to
// the given projects, for the check inside the carry-over's transaction.
QString consultaPendientes(bool soloEstos) {
    // Binds the commune code and the year, plus the project number when soloEstos is set. The LEFT
    // JOIN keeps projects without a selected result, giving them a null action, budget and B/C,
    // and the CASE turns a missing programme mark into 0. Of two inspections of a section on the
    // same date, only the higher project number can be pending.
    return QStringLiteral(
               "SELECT t.idProyecto, t.idTramo, t.CalleCalz, t.IdentifCalz, t.InicioTramo,"
               " t.FinTramo, t.AnoPostulacion, t.FechaInspeccion, r.PolMantenc, r.Presupuesto,"
               " r.BC, CASE WHEN r.InclProgram = 1 THEN 1 ELSE 0 END"
               " FROM InformacionTerreno t"
               " LEFT JOIN ResultProcesam r ON r.idProyecto = t.idProyecto AND r.Seleccionado = 1"
               " WHERE t.idOficial = ? AND t.AnoPostulacion < ?%1"
               " AND NOT EXISTS (SELECT 1 FROM Ejecuciones e WHERE e.idProyecto = t.idProyecto)"
               " AND NOT EXISTS (SELECT 1 FROM InformacionTerreno n WHERE n.idTramo = t.idTramo"
               " AND (n.FechaInspeccion > t.FechaInspeccion OR (n.FechaInspeccion ="
               " t.FechaInspeccion AND n.idProyecto > t.idProyecto)))"
               " ORDER BY t.AnoPostulacion, t.idProyecto")
        .arg(soloEstos ? QStringLiteral(" AND t.idProyecto = ?") : QString());
}

// Column positions follow the SELECT of consultaPendientes, so a change to its column list must
// change these indices too; a survey date that is not ISO text gives an invalid QDate.
Pendiente pendienteDeFila(const db::Consulta& q) {
    Pendiente p;
    p.idProyecto = q.valor(0).toLongLong();
    p.idTramo = q.valor(1).toLongLong();
    p.calle = q.valor(2).toString();
    p.calzada = q.valor(3).toString();
    p.desde = q.valor(4).toString();
    p.hasta = q.valor(5).toString();
    p.ano = q.valor(6).toInt();
    p.fecha = QDate::fromString(q.valor(7).toString(), Qt::ISODate);
    p.accion = q.valor(8).toString();
    p.presupuesto = db::numero(q.valor(9));
    p.bc = db::numero(q.valor(10));
    p.programado = q.valor(11).toInt() == 1;
    return p;
}

// Both writers are guarded by this 2000 to 2100 range.
bool anoValido(int ano) {
    return ano >= 2000 && ano <= 2100;
}

} // namespace

QString marcarEjecutada(qint64 idProyecto, int ano, std::optional<double> costoReal,
                        const QSqlDatabase& bd) {
    // Every message is prefixed with the project number, except a missing project, whose message
    // is returned as bloquearProyecto wrote it.
    const auto fallo = [idProyecto](const QString& porque) {
        return QStringLiteral("No se marcó el proyecto N° %1 como ejecutado: %2")
            .arg(idProyecto)
            .arg(porque);
    };
    if (!anoValido(ano))
        return fallo(QStringLiteral("el año %1 no es válido.").arg(ano));
    // An absent cost is allowed and stored as a typed null; a given cost must be finite and not
    // negative, so 0 is accepted.
    if (costoReal && (!std::isfinite(*costoReal) || *costoReal < 0))
        return fallo(QStringLiteral("el costo real debe ser un número de 0 o más UF."));
    if (!db::conectada(bd))
        return fallo(sinConexion());
    // The lock and the write happen inside this transaction, which only confirmar commits.
    db::Transaccion t(bd);
    if (!t.iniciada())
        return fallo(t.error());
    bool inexistente = false;
    // The project row is locked before the write, and inexistente tells a missing project apart
    // from other failures.
    if (const QString e = survey::bloquearProyecto(idProyecto, bd, &inexistente); !e.isEmpty())
        return inexistente ? e : fallo(e);
    QString error;
    // The upsert makes a second marking replace the year and cost instead of failing on the
    // existing row.
    if (!db::ejecutar(bd,
                      QStringLiteral("INSERT INTO Ejecuciones (idProyecto, Ano, CostoReal)"
                                     " VALUES (?, ?, ?) ON CONFLICT (idProyecto) DO UPDATE"
                                     " SET Ano = excluded.Ano, CostoReal = excluded.CostoReal"),
                      {idProyecto, ano,
                       costoReal ? QVariant(*costoReal) : QVariant(QMetaType(QMetaType::Double))},
                      &error))
        return fallo(error);
    return t.confirmar() ? QString() : fallo(t.error());
}

QString desmarcarEjecutada(qint64 idProyecto, const QSqlDatabase& bd) {
    if (!db::conectada(bd))
        return QStringLiteral("No se quitó la marca de ejecutado: ") + sinConexion();
    QString error;
    // The delete is a single statement and runs without an explicit transaction.
    if (!db::ejecutar(bd, QStringLiteral("DELETE FROM Ejecuciones WHERE idProyecto = ?"),
                      {idProyecto}, &error))
        return QStringLiteral("No se quitó la marca de ejecutado del proyecto N° %1: %2")
            .arg(idProyecto)
            .arg(error);
    return {};
}

DatosEjecucion leerEjecucion(const QString& ano, const QString& costoReal, int anoEnCurso) {
    DatosEjecucion d;
    const QString a = ano.trimmed();
    // The trimmed text must be exactly four digits: " 2024 " passes, while "24" and "2024a" do
    // not.
    bool numero = a.size() == 4;
    for (const QChar c : a)
        numero = numero && c.isDigit();
    if (!numero) {
        d.error = QStringLiteral("Escriba el año de ejecución con sus cuatro cifras (por ejemplo, "
                                 "%1).")
                      .arg(anoEnCurso);
        return d;
    }
    d.ano = a.toInt();
    // With anoEnCurso 2025, both 1999 and 2026 are refused, though d.ano keeps the number that was
    // read.
    if (d.ano < 2000)
        d.error = QStringLiteral("El año de ejecución no puede ser anterior a 2000.");
    else if (d.ano > anoEnCurso)
        d.error = QStringLiteral("El año de ejecución no puede ser posterior a %1, el año en "
                                 "curso: se marca una obra ya hecha.")
                      .arg(anoEnCurso);
    // The cost is read only when the year is good and some cost was typed; an empty cost leaves
    // costoReal unset.
    if (!d.ok() || costoReal.trimmed().isEmpty())
        return d;
    const formatos::LecturaNumero l = formatos::leer(costoReal, formatos::kMonto);
    if (!l.valor) {
        QString motivo = formatos::motivoCampo(l.falla, formatos::kMonto);
        // The reason's first letter is lowered so that it reads mid-sentence after the colon.
        if (!motivo.isEmpty())
            motivo[0] = motivo.at(0).toLower();
        d.error = QStringLiteral("No se puede leer el costo real «%1»: %2 (por ejemplo, "
                                 "150.000 o 0,25 UF).")
                      .arg(costoReal.trimmed(), motivo);
        return d;
    }
    d.costoReal = l.valor;
    return d;
}

QString textoEjecutada(int ano) {
    return QStringLiteral("Ejecutada %1").arg(ano);
}

QString textoTraidos(qsizetype cantidad, int ano) {
    // One project takes the singular wording; larger counts are grouped through textoAgrupado.
    return cantidad == 1 ? QStringLiteral("1 proyecto traído a %1").arg(ano)
                         : QStringLiteral("%1 proyectos traídos a %2")
                               .arg(formatos::textoAgrupado(double(cantidad)))
                               .arg(ano);
}

LecturaPendientes leerPendientes(const QString& comuna, int ano, const QSqlDatabase& bd) {
    LecturaPendientes l;
    if (!db::conectada(bd)) {
        l.error = QStringLiteral("No se pudieron leer los proyectos pendientes: ") + sinConexion();
        return l;
    }
    db::Consulta q(bd, consultaPendientes(false));
    // The year bounds the application year from above, so only earlier years are pending for it;
    // on a failed query the partial list is cleared.
    if (q.ejecutar({comuna, ano}))
        while (q.siguiente())
            l.pendientes.append(pendienteDeFila(q));
    if (!q.ok()) {
        l.pendientes.clear();
        l.error = QStringLiteral("No se pudieron leer los proyectos pendientes: %1").arg(q.error());
    }
    return l;
}

Traidos traerPendientes(const QString& comuna, const QList<qint64>& ids, int ano,
                        const platform::Reloj& reloj, const QSqlDatabase& bd) {
    Traidos r;
    const auto fallo = [](const QString& porque) {
        return QStringLiteral("No se trajo ningún proyecto pendiente; la base de datos quedó como "
                              "estaba: %1")
            .arg(porque);
    };
    if (!anoValido(ano)) {
        r.error = fallo(QStringLiteral("el año %1 no es válido.").arg(ano));
        return r;
    }
    if (!db::conectada(bd)) {
        r.error = fallo(sinConexion());
        return r;
    }
    db::Transaccion t(bd);
    if (!t.iniciada()) {
        r.error = fallo(t.error());
        return r;
    }
    // The sections' rows are locked in number order while each project is checked still
    // pending: a second user bringing the same ones waits, then finds them brought.
    const bool servidor = db::motor(bd) == db::Motor::PostgreSQL;
    // Only PostgreSQL gets FOR UPDATE OF s; on other engines the same select runs without that
    // clause.
    db::Consulta bloqueo(bd, QStringLiteral("SELECT s.idTramo FROM Tramos s"
                                            " JOIN InformacionTerreno t ON t.idTramo = s.idTramo"
                                            " WHERE t.idProyecto = ?%1")
                                 .arg(servidor ? QStringLiteral(" FOR UPDATE OF s") : QString()));
    // Locks are taken on a sorted copy, so sections are locked in ascending project order whatever
    // order ids arrives in; each result is ended at once because only the lock is wanted.
    QList<qint64> orden = ids;
    std::sort(orden.begin(), orden.end());
    for (const qint64 id : orden) {
        if (!bloqueo.ejecutar({id})) {
            r.error = fallo(bloqueo.error());
            return r;
        }
        bloqueo.terminar();
    }
    db::Consulta sigue(bd, consultaPendientes(true));
    QList<RegistroEncuesta> registros;
    QSet<qint64> tramos;
    // The check runs in the caller's order, and the later ids.at(i) relies on registros gaining
    // exactly one entry per id in that same order.
    for (const qint64 id : ids) {
        if (!sigue.ejecutar({comuna, ano, id})) {
            r.error = fallo(sigue.error());
            return r;
        }
        const bool pendiente = sigue.siguiente();
        const qint64 tramo = pendiente ? sigue.valor(1).toLongLong() : 0;
        sigue.terminar();
        if (!sigue.ok()) {
            r.error = fallo(sigue.error());
            return r;
        }
        // A project the query no longer returns, or a second id on a section already taken,
        // refuses the whole call; a duplicate id in the list is refused this way too.
        if (!pendiente || tramos.contains(tramo)) {
            r.error = fallo(QStringLiteral("el proyecto N° %1 ya no está pendiente (se ejecutó, "
                                           "se volvió a inspeccionar o otro usuario lo trajo); "
                                           "actualice la lista.")
                                .arg(id));
            return r;
        }
        tramos.insert(tramo);
        const survey::ProyectoLeido p = survey::leerProyecto(id, bd);
        if (!p.ok()) {
            r.error = fallo(p.error);
            return r;
        }
        registros.append(p.registro);
        registros.last().anoPostulacion = ano; // the survey and its day stay the earlier ones
    }
    survey::EscritorProyectos escritor(bd, reloj);
    QString error;
    if (!escritor.preparar(&error)) {
        r.error = fallo(error);
        return r;
    }
    // One Memoria is shared by every evaluation of the call.
    evaluation::Memoria memoria;
    for (int i = 0; i < registros.size(); ++i) {
        const RegistroEncuesta& registro = registros.at(i);
        const evaluation::Evaluacion ev =
            evaluation::evaluar(registro, registro.idOficial, bd, &memoria);
        // An evaluation that succeeds but still carries a message also counts as a failure.
        if (!ev.ok() || !ev.error.isEmpty()) {
            r.error = fallo(QStringLiteral("el proyecto N° %1 no se pudo evaluar: %2")
                                .arg(ids.at(i))
                                .arg(ev.error));
            return r;
        }
        const survey::ValoresGuardados valores = survey::valoresGuardados(*ev.resultado);
        const qint64 nuevo = escritor.escribir(registro, *ev.resultado, valores, &error);
        // escribir returns the new project number, and 0 on failure.
        if (nuevo == 0) {
            r.error = fallo(error);
            return r;
        }
        r.ids.append(nuevo);
    }
    // On a failure at this stage r.ids is cleared, so the caller gets the new numbers only once
    // confirmar succeeds.
    if (!escritor.terminar(&error)) {
        r.ids.clear();
        r.error = fallo(error);
        return r;
    }
    if (!t.confirmar()) {
        r.ids.clear();
        r.error = fallo(t.error());
    }
    return r;
}

} // namespace plan
