#include "plan/PlanInversion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace plan {

namespace {

QString motivo(const QSqlError& e) {
    const QString texto = e.text().trimmed();
    return texto.isEmpty() ? QStringLiteral("error desconocido de la base de datos") : texto;
}

QString sinConexion() {
    return QStringLiteral("No hay conexión abierta con la base de datos de casos.");
}

std::optional<double> numeroONada(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double x = v.toDouble(&ok);
    return ok ? std::optional<double>(x) : std::nullopt;
}

// Prepares and runs a read with the commune name bound; the query is left on its rows.
bool consultar(QSqlQuery& q, const QString& sentencia, const QString& nombreComuna, QString* error,
               const QString& queNoSeLeyo) {
    q.setForwardOnly(true);
    if (!q.prepare(sentencia)) {
        *error = QStringLiteral("%1 de la comuna «%2»: %3")
                     .arg(queNoSeLeyo, nombreComuna, motivo(q.lastError()));
        return false;
    }
    q.addBindValue(nombreComuna);
    if (!q.exec()) {
        *error = QStringLiteral("%1 de la comuna «%2»: %3")
                     .arg(queNoSeLeyo, nombreComuna, motivo(q.lastError()));
        return false;
    }
    return true;
}

} // namespace

Lectura<FilaFicha> leerProyectosFicha(const QString& nombreComuna, QSqlDatabase bd) {
    Lectura<FilaFicha> r;
    if (!bd.isOpen()) {
        r.error = sinConexion();
        return r;
    }
    QSqlQuery q(bd);
    // The same rows as the project-sheet view, read from its tables: the view also joins each
    // row to its region through a computed key, which costs a scan per project.
    if (!consultar(q,
                   QStringLiteral("SELECT t.CalleCalz, t.IdentifCalz, t.InicioTramo, t.FinTramo,"
                                  " t.idProyecto FROM InformacionTerreno t"
                                  " JOIN Comunas c ON c.idOficial = t.idOficial"
                                  " WHERE c.NombreComuna = ? ORDER BY t.idProyecto"),
                   nombreComuna, &r.error, QStringLiteral("No se pudieron leer los proyectos")))
        return r;
    while (q.next()) {
        FilaFicha f;
        f.calle = q.value(0).toString();
        f.calzada = q.value(1).toString();
        f.desde = q.value(2).toString();
        f.hasta = q.value(3).toString();
        f.idProyecto = q.value(4).toLongLong();
        r.filas.append(std::move(f));
    }
    if (q.lastError().isValid()) {
        r.filas.clear();
        r.error = QStringLiteral("No se pudieron leer los proyectos de la comuna «%1»: %2")
                      .arg(nombreComuna, motivo(q.lastError()));
    }
    return r;
}

Lectura<FilaPrograma> leerProgramaComunal(const QString& nombreComuna, QSqlDatabase bd) {
    Lectura<FilaPrograma> r;
    if (!bd.isOpen()) {
        r.error = sinConexion();
        return r;
    }
    QSqlQuery q(bd);
    // The project number breaks ties, so equal ratios keep a stable order.
    if (!consultar(q,
                   QStringLiteral("SELECT CalleCalz, IdentifCalz, InicioTramo, FinTramo,"
                                  " Presupuesto, PolMantenc, BC, idProyecto, InclProgram"
                                  " FROM ProgrInvComunal WHERE NombreComuna = ?"
                                  " ORDER BY BC DESC, idProyecto"),
                   nombreComuna, &r.error, QStringLiteral("No se pudo leer el programa")))
        return r;
    while (q.next()) {
        FilaPrograma f;
        f.calle = q.value(0).toString();
        f.calzada = q.value(1).toString();
        f.desde = q.value(2).toString();
        f.hasta = q.value(3).toString();
        f.presupuesto = numeroONada(q.value(4));
        f.politica = q.value(5).toString();
        f.bc = numeroONada(q.value(6));
        f.idProyecto = q.value(7).toLongLong();
        f.incluido = q.value(8).toInt() == 1;
        r.filas.append(std::move(f));
    }
    if (q.lastError().isValid()) {
        r.filas.clear();
        r.error = QStringLiteral("No se pudo leer el programa de la comuna «%1»: %2")
                      .arg(nombreComuna, motivo(q.lastError()));
    }
    return r;
}

QString guardarProgramacion(const QList<Marca>& marcas, QSqlDatabase bd) {
    if (!bd.isOpen())
        return sinConexion();
    const auto fallo = [](const QSqlError& e) {
        return QStringLiteral("No se pudo guardar la programación; no se cambió nada: %1")
            .arg(motivo(e));
    };
    if (!bd.transaction())
        return fallo(bd.lastError());
    QString error;
    {
        QSqlQuery q(bd);
        if (!q.prepare(QStringLiteral("UPDATE ResultProcesam SET InclProgram = ?"
                                      " WHERE idProyecto = ? AND Seleccionado = 1"))) {
            error = fallo(q.lastError());
        } else {
            for (const Marca& m : marcas) {
                q.bindValue(0, m.incluido ? 1 : 0);
                q.bindValue(1, m.idProyecto);
                if (!q.exec()) {
                    error = fallo(q.lastError());
                    break;
                }
            }
        }
    }
    if (error.isEmpty() && bd.commit())
        return {};
    if (error.isEmpty())
        error = fallo(bd.lastError());
    bd.rollback();
    return error;
}

QString textoProyectoMarcado(const QString& calle, const QString& calzada, const QString& desde,
                             const QString& hasta) {
    return calle + QStringLiteral("  (Calzada: ") + calzada + QStringLiteral(")  Desde: ") + desde +
           QStringLiteral(" Hasta: ") + hasta;
}

} // namespace plan
