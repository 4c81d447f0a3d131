/*
 * Reads a stored project's InformacionTerreno row back into a RegistroEncuesta, and deletes a
 * project from four tables. columnasEncuestaSql() and registroDeFila() must agree on column order:
 * the first builds the SELECT list from columnasEncuesta(), and the second walks the same list by
 * position. eliminarProyecto() calls bloquearProyecto() inside its transaction before any DELETE,
 * so a missing project is reported apart from other failures.
 */
#include "survey/Correccion.h"

#include "db/Consulta.h"
#include "evaluation/ColumnasEncuesta.h"
#include "evaluation/ListasEncuesta.h"

#include <QStringList>

namespace survey {

namespace {

QString sinConexion() {
    return QStringLiteral("no hay conexión abierta con la base de datos de casos.");
}

// The list entry a stored value stands for: texts as stored (the rugosity in upper case),
// numbers as their plain text, public transport as 1 or 0.
QString entrada(const evaluation::ColumnaEncuesta& c, const QVariant& v) {
    // Public transport is stored as a number: 1 picks the list's first entry, and any other value
    // picks the second.
    if (c.lista == &encuesta::kLocomocion)
        return c.lista->at(v.toInt() == 1 ? 0 : 1);
    const QString t = v.toString();
    // Matched without regard to case, but the list's own spelling is returned, so a stored
    // "regular" comes back as the list writes it.
    for (const QString& e : *c.lista)
        if (e.compare(t, Qt::CaseInsensitive) == 0)
            return e;
    // Empty when nothing matches, which registroDeFila takes as a reason to keep the default.
    return {};
}

} // namespace

QString proyectoInexistente(qint64 idProyecto) {
    return QStringLiteral("El proyecto N° %1 ya no existe.").arg(idProyecto);
}

QString bloquearProyecto(qint64 idProyecto, const QSqlDatabase& bd, bool* inexistente) {
    *inexistente = false;
    QString sentencia =
        QStringLiteral("SELECT idProyecto FROM InformacionTerreno WHERE idProyecto = ?");
    // Only PostgreSQL gets the row lock; on other engines the SELECT just checks that the row is
    // there.
    if (db::motor(bd) == db::Motor::PostgreSQL)
        sentencia += QStringLiteral(" FOR UPDATE");
    db::Consulta q(bd, sentencia);
    if (!q.ejecutar({idProyecto}))
        return q.error();
    if (q.siguiente())
        return {};
    // siguiente() is false both when no row exists and when fetching failed. ok() tells the two
    // apart, so only a clean empty result sets inexistente.
    if (!q.ok())
        return q.error();
    *inexistente = true;
    return proyectoInexistente(idProyecto);
}

ProyectoLeido leerProyecto(qint64 idProyecto, const QSqlDatabase& bd) {
    ProyectoLeido p;
    if (!db::conectada(bd)) {
        p.error = QStringLiteral("No se pudo leer el proyecto: ") + sinConexion();
        return p;
    }
    db::Consulta q(bd, QStringLiteral("SELECT %1, AnoPostulacion, FechaInspeccion"
                                      " FROM InformacionTerreno WHERE idProyecto = ?")
                           .arg(columnasEncuestaSql()));
    // A failed execute or fetch reports the driver's error; an empty result with no error means
    // the project is gone.
    if (!q.ejecutar({idProyecto}) || !q.siguiente()) {
        p.error = q.ok() ? proyectoInexistente(idProyecto)
                         : QStringLiteral("No se pudo leer el proyecto N° %1: %2")
                               .arg(idProyecto)
                               .arg(q.error());
        return p;
    }
    p.registro = registroDeFila(q, 0);
    // The inspection's own year and day, which a correction keeps.
    const int n = int(evaluation::columnasEncuesta().size());
    p.registro.anoPostulacion = q.valor(n).toInt();
    // A null or non-ISO date gives an invalid QDate.
    p.registro.fechaInspeccion = QDate::fromString(q.valor(n + 1).toString(), Qt::ISODate);
    return p;
}

QString columnasEncuestaSql(const QString& alias) {
    QStringList nombres;
    for (const evaluation::ColumnaEncuesta& c : evaluation::columnasEncuesta())
        nombres << alias + db::identificador(c.nombre);
    return nombres.join(QStringLiteral(", "));
}

RegistroEncuesta registroDeFila(const db::Consulta& q, int desde) {
    RegistroEncuesta r;
    const QList<evaluation::ColumnaEncuesta>& columnas = evaluation::columnasEncuesta();
    for (int i = 0; i < columnas.size(); ++i) {
        const evaluation::ColumnaEncuesta& c = columnas.at(i);
        const QVariant v = q.valor(desde + i);
        switch (c.tipo) {
        case evaluation::TipoColumna::Comuna:
        case evaluation::TipoColumna::Texto:
            // Texts pass 0 as the number, and numbers pass an empty text.
            c.acceso.asignar(r, v.toString(), 0);
            break;
        case evaluation::TipoColumna::Decimal:
        case evaluation::TipoColumna::Entero:
            c.acceso.asignar(r, {}, v.toDouble());
            break;
        case evaluation::TipoColumna::Lista:
            // A value no entry stands for (the "--" of rutting on concrete) keeps the default.
            if (const QString e = entrada(c, v); !e.isEmpty())
                c.acceso.asignar(r, e, e.toDouble());
            break;
        }
    }
    return r;
}

QString eliminarProyecto(qint64 idProyecto, const QSqlDatabase& bd) {
    const auto fallo = [idProyecto](const QString& porque) {
        return QStringLiteral("No se eliminó el proyecto N° %1; la base de datos quedó como "
                              "estaba: %2")
            .arg(idProyecto)
            .arg(porque);
    };
    if (!db::conectada(bd))
        return fallo(sinConexion());
    db::Transaccion t(bd);
    if (!t.iniciada())
        return fallo(t.error());
    bool inexistente = false;
    if (const QString e = bloquearProyecto(idProyecto, bd, &inexistente); !e.isEmpty())
        return inexistente ? e : fallo(e);
    // The survey row last: the others hang on it.
    QString error;
    for (const char* tabla :
         {"Ejecuciones", "ResultProcesam", "InformacionProcesada", "InformacionTerreno"})
        if (!db::ejecutar(
                bd, QStringLiteral("DELETE FROM %1 WHERE idProyecto = ?").arg(QLatin1String(tabla)),
                {idProyecto}, &error))
            return fallo(error);
    // Confirming can itself fail, and that error is wrapped like the others.
    return t.confirmar() ? QString() : fallo(t.error());
}

} // namespace survey
