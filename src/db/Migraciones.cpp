/*
 * Upgrades a stored case database from its schema version to a newer one by applying numbered
 * steps in order. Each PasoMigracion with `desde` n takes a file from version n to n+1. migrar
 * runs every needed step inside one transaction, then records the new number through
 * escribirVersion, so a file is either fully upgraded or left as it was. leerVersion and
 * escribirVersion keep the number in SQLite's user_version or, on PostgreSQL, in a one-row table.
 * Step 5 also builds the network's sections from the projects already stored, using batched
 * inserts and a single UPDATE.
 */
#include "db/Migraciones.h"

#include "db/Consulta.h"
#include "db/CopiaBase.h"
#include "db/Esquema.h"
#include "db/InsercionLotes.h"
#include "formats/LectorTabla.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace db {

namespace {

// Adds a column (text unless `tipo` says otherwise) unless the table has it already.
bool agregarColumna(const QSqlDatabase& bd, const QString& tabla, const QString& columna,
                    QString* error, const QString& tipo = QStringLiteral("TEXT")) {
    // A query that matches no rows still returns the table's column set, so the column can be
    // looked for without reading any data.
    Consulta c(bd, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(tabla));
    if (!c.ejecutar()) {
        *error = c.error();
        return false;
    }
    if (c.registro().indexOf(columna) >= 0)
        return true;
    // The open read is finished before the ALTER runs on the same table.
    c.terminar();
    return ejecutar(bd, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(tabla, columna, tipo),
                    {}, error);
}

// The save date "dd-MM-yy" as the day it names (20yy); invalid when it is not such a date.
QDate fechaGuardado(const QString& anoInform) {
    // Only the exact "dd-MM-yy" shape is read. For example, "07-03-19" gives 2019-03-07, while
    // "31-02-19" passes the shape check but QDate rejects it as invalid.
    if (anoInform.size() != 8 || anoInform.at(2) != u'-' || anoInform.at(5) != u'-')
        return {};
    bool d = false, m = false, a = false;
    const int dia = anoInform.mid(0, 2).toInt(&d), mes = anoInform.mid(3, 2).toInt(&m),
              ano = anoInform.mid(6, 2).toInt(&a);
    return d && m && a ? QDate(2000 + ano, mes, dia) : QDate();
}

// Every stored project becomes an inspection of the section its street, carriageway and ends
// name (created when new), of the year and day of its stored date. Sections are numbered here
// and projects linked through a temporary table by one UPDATE: a hundred thousand projects are
// a few statements, not one per row, on a server too.
bool enlazarProyectos(const QSqlDatabase& bd, QString* error) {
    struct Seccion {
        qint64 id = 0;
        qint64 ultimo = 0; // the project whose spelling the section takes
        QString fechaUltimo;
        QStringList nombre;
        bool nueva = false;
    };
    // Existing sections are loaded first, so a project whose commune and key already exist reuses
    // that id. New ids continue from the highest id stored plus one.
    QHash<QString, Seccion> secciones; // commune + '\n' + key
    qint64 siguiente = 1;
    {
        Consulta q(bd, QStringLiteral("SELECT idTramo, idOficial, Clave FROM Tramos"));
        if (q.ejecutar())
            while (q.siguiente()) {
                const qint64 id = q.valor(0).toLongLong();
                secciones[q.valor(1).toString() + u'\n' + q.valor(2).toString()].id = id;
                siguiente = std::max(siguiente, id + 1);
            }
        if (!q.ok()) {
            *error = q.error();
            return false;
        }
    }
    if (!ejecutar(bd,
                  QStringLiteral("CREATE TEMPORARY TABLE enlace_tramos (id_proyecto INTEGER"
                                 " PRIMARY KEY, id_tramo INTEGER, ano INTEGER, fecha TEXT)"),
                  {}, error))
        return false;
    {
        InsercionLotes enlaces(bd, QStringLiteral("enlace_tramos"),
                               {QStringLiteral("id_proyecto"), QStringLiteral("id_tramo"),
                                QStringLiteral("ano"), QStringLiteral("fecha")});
        // Only projects not yet linked and with a commune are read, so running this again touches
        // only new rows.
        Consulta q(bd, QStringLiteral("SELECT idProyecto, idOficial, CalleCalz, IdentifCalz,"
                                      " InicioTramo, FinTramo, AnoInform FROM InformacionTerreno"
                                      " WHERE idTramo IS NULL AND idOficial IS NOT NULL"));
        if (!q.ejecutar()) {
            *error = q.error();
            return false;
        }
        // These are typed nulls, so the batch writer binds SQL NULL for the year and date when the
        // stored date is unreadable.
        const QVariant sinNumero(QMetaType(QMetaType::LongLong));
        const QVariant sinTexto(QMetaType(QMetaType::QString));
        while (q.siguiente()) {
            const qint64 proyecto = q.valor(0).toLongLong();
            const QStringList nombre{q.valor(2).toString(), q.valor(3).toString(),
                                     q.valor(4).toString(), q.valor(5).toString()};
            const QDate fecha = fechaGuardado(q.valor(6).toString());
            const QString fechaIso = fecha.isValid() ? fecha.toString(Qt::ISODate) : QString();
            // The map key is the commune, then '\n', then the claveTramo key. Spelling variants
            // that claveTramo reduces to the same key therefore share one section.
            Seccion& s = secciones[q.valor(1).toString() + u'\n' +
                                   formatos::claveTramo(nombre.at(0), nombre.at(1), nombre.at(2),
                                                        nombre.at(3))];
            if (s.id == 0) {
                s.id = siguiente++;
                s.nueva = true;
            }
            // The spelling of the latest inspection: by date, then by number.
            if (s.nueva && (s.ultimo == 0 || fechaIso > s.fechaUltimo ||
                            (fechaIso == s.fechaUltimo && proyecto > s.ultimo))) {
                s.ultimo = proyecto;
                s.fechaUltimo = fechaIso;
                s.nombre = nombre;
            }
            if (!enlaces.agregar({proyecto, s.id,
                                  fecha.isValid() ? QVariant(fecha.year()) : sinNumero,
                                  fecha.isValid() ? QVariant(fechaIso) : sinTexto},
                                 error))
                return false;
        }
        if (!q.ok()) {
            *error = q.error();
            return false;
        }
        // The link rows are written before the sections, but nothing in the temporary table refers
        // to Tramos, so this order is free.
        if (!enlaces.vaciar(error))
            return false;
        InsercionLotes tramos(bd, QStringLiteral("Tramos"),
                              {QStringLiteral("idTramo"), QStringLiteral("idOficial"),
                               QStringLiteral("CalleCalz"), QStringLiteral("IdentifCalz"),
                               QStringLiteral("InicioTramo"), QStringLiteral("FinTramo"),
                               QStringLiteral("Clave")});
        for (auto it = secciones.cbegin(); it != secciones.cend(); ++it) {
            if (!it->nueva)
                continue;
            // The commune is the text before the first '\n' of the key, and the section key is
            // everything after it.
            const qsizetype corte = it.key().indexOf(u'\n');
            if (!tramos.agregar({it->id, it.key().left(corte), it->nombre.at(0), it->nombre.at(1),
                                 it->nombre.at(2), it->nombre.at(3), it.key().mid(corte + 1)},
                                error))
                return false;
        }
        if (!tramos.vaciar(error))
            return false;
    }
    // The UPDATE comes after tramos.vaciar, so every idTramo it sets already exists in Tramos,
    // which the new column references. The block above has already closed the read over
    // InformacionTerreno and the batch writers.
    return ejecutar(bd,
                    QStringLiteral("UPDATE InformacionTerreno SET idTramo = e.id_tramo,"
                                   " AnoPostulacion = e.ano, FechaInspeccion = e.fecha"
                                   " FROM enlace_tramos e"
                                   " WHERE InformacionTerreno.idProyecto = e.id_proyecto"),
                    {}, error) &&
           ejecutar(bd, QStringLiteral("DROP TABLE enlace_tramos"), {}, error) &&
           ajustarNumeracion(bd, error);
}

} // namespace

// Each step's `desde` must follow the one before it, with no gaps. migrar stops at the first gap
// and reports it.
const QList<PasoMigracion>& escaleraMigraciones() {
    // The list is built once, on first call, and shared by every later call.
    static const QList<PasoMigracion> escalera{
        {1, QStringLiteral("índice de regiones por código"),
         [](const QSqlDatabase& bd, QString* error) {
             // Files made before the project-sheet view reached regions through an index.
             return ejecutar(bd,
                             QStringLiteral("CREATE INDEX IF NOT EXISTS RegionesCodigo"
                                            " ON Regiones (Codigo)"),
                             {}, error);
         }},
        {2, QStringLiteral("origen de la tabla de indicadores"),
         [](const QSqlDatabase& bd, QString* error) {
             // Until now the only table a file could hold came from the seed.
             return ejecutar(bd, tablaOrigenIndicadores(), {}, error) &&
                    ejecutar(bd, origenIlustrativo(), {}, error);
         }},
        {3, QStringLiteral("fuente de los indicadores y huellas del cálculo de cada proyecto"),
         [](const QSqlDatabase& bd, QString* error) {
             // A file climbing from version 2 already has the source: the table is made as
             // the seed's. Projects stored before keep no fingerprint: their costs and
             // indicators are unknown, and the plan says so until they are evaluated again.
             return agregarColumna(bd, QStringLiteral("OrigenIndicadores"),
                                   QStringLiteral("Fuente"), error) &&
                    agregarColumna(bd, QStringLiteral("ResultProcesam"),
                                   QStringLiteral("HuellaCostos"), error) &&
                    agregarColumna(bd, QStringLiteral("ResultProcesam"),
                                   QStringLiteral("HuellaIndicadores"), error);
         }},
        {4, QStringLiteral("presupuesto del programa comunal por año"),
         [](const QSqlDatabase& bd, QString* error) {
             return ejecutar(bd, tablaPresupuestoPrograma(), {}, error);
         }},
        {5,
         QStringLiteral("tramos de la red, años de postulación e inspecciones, obras ejecutadas"),
         [](const QSqlDatabase& bd, QString* error) {
             const QString terreno = QStringLiteral("InformacionTerreno");
             // Tramos is created before the column that references it, and the section tables
             // exist before enlazarProyectos fills them.
             if (!ejecutar(bd, tablaTramos(), {}, error) ||
                 !agregarColumna(bd, terreno, QStringLiteral("idTramo"), error,
                                 QStringLiteral("INTEGER REFERENCES Tramos (idTramo)")) ||
                 !agregarColumna(bd, terreno, QStringLiteral("AnoPostulacion"), error,
                                 QStringLiteral("INTEGER")) ||
                 !agregarColumna(bd, terreno, QStringLiteral("FechaInspeccion"), error) ||
                 !ejecutar(bd, tablaEjecuciones(), {}, error))
                 return false;
             for (const QString& indice : indicesInspecciones())
                 if (!ejecutar(bd, indice, {}, error))
                     return false;
             // Projects stored before this version are linked here, in the same transaction as the
             // new columns.
             return enlazarProyectos(bd, error);
         }},
    };
    return escalera;
}

// Returns -1 on failure with the reason in *error. On PostgreSQL an empty VersionEsquema still
// yields one row whose MAX is NULL, which reads as 0. A missing table fails the query and returns
// its error.
int leerVersion(const QSqlDatabase& bd, QString* error) {
    // A server database has no user_version: the number lives in a table of its own.
    Consulta c(bd, motor(bd) == Motor::PostgreSQL
                       ? QStringLiteral("SELECT MAX(\"Version\") FROM \"VersionEsquema\"")
                       : QStringLiteral("PRAGMA user_version"));
    if (c.ejecutar() && c.siguiente())
        return c.valor(0).toInt();
    *error = c.ok() ? QStringLiteral("no se pudo leer la versión del esquema.") : c.error();
    return -1;
}

// On PostgreSQL all rows are deleted before the insert, so the table holds just this number and
// leerVersion's MAX reads it back.
bool escribirVersion(const QSqlDatabase& bd, int version, QString* error) {
    if (motor(bd) == Motor::PostgreSQL)
        return ejecutar(bd,
                        QStringLiteral("CREATE TABLE IF NOT EXISTS \"VersionEsquema\""
                                       " (\"Version\" INTEGER NOT NULL)"),
                        {}, error) &&
               ejecutar(bd, QStringLiteral("DELETE FROM \"VersionEsquema\""), {}, error) &&
               ejecutar(bd, QStringLiteral("INSERT INTO \"VersionEsquema\" VALUES (?)"), {version},
                        error);
    // A pragma takes no bound values; the version is a number of ours, not user input.
    return ejecutar(bd, QStringLiteral("PRAGMA user_version = %1").arg(version), {}, error);
}

// Versions at or past `hasta` need nothing, so no transaction is opened.
bool migrar(const QSqlDatabase& bd, int version, int hasta, const QList<PasoMigracion>& escalera,
            QString* error) {
    if (version >= hasta)
        return true;
    Transaccion t(bd);
    if (!t.iniciada()) {
        *error = t.error();
        return false;
    }
    // A version below the first step's `desde` starts at that step. For example, version 0 with a
    // first step at 1 begins at 1.
    int actual = escalera.isEmpty() ? version : std::max(version, escalera.first().desde);
    for (const PasoMigracion& paso : escalera) {
        // Steps the file has already passed are skipped, and so are steps past `hasta`. For
        // example, going from version 2 to 5 skips step 1, applies steps 2, 3 and 4, and ignores
        // step 5.
        if (paso.desde < actual || actual >= hasta)
            continue;
        // A step starting above `actual` means the ladder has a gap. The check after the loop then
        // reports which step is missing.
        if (paso.desde != actual)
            break;
        QString motivo;
        if (!paso.aplicar(bd, &motivo)) {
            *error = QStringLiteral("no se pudo actualizar de la versión %1 a la %2 (%3): %4")
                         .arg(paso.desde)
                         .arg(paso.desde + 1)
                         .arg(paso.descripcion, motivo);
            // Returning here leaves the transaction unconfirmed, so neither this step's changes
            // nor earlier steps' changes are confirmed.
            return false;
        }
        ++actual;
    }
    if (actual != hasta) {
        *error = QStringLiteral("no hay paso de actualización de la versión %1 a la %2.")
                     .arg(actual)
                     .arg(actual + 1);
        return false;
    }
    // The version is written inside the same transaction as the steps, so the number and the
    // schema are confirmed together.
    if (!escribirVersion(bd, hasta, error))
        return false;
    if (!t.confirmar()) {
        *error = t.error();
        return false;
    }
    return true;
}

} // namespace db
