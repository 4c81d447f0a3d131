#include "db/Migraciones.h"

#include "db/Consulta.h"
#include "db/Esquema.h"

#include <algorithm>

namespace db {

namespace {

// Adds a text column unless the table has it already.
bool agregarColumna(const QSqlDatabase& bd, const QString& tabla, const QString& columna,
                    QString* error) {
    Consulta c(bd, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(tabla));
    if (!c.ejecutar()) {
        *error = c.error();
        return false;
    }
    if (c.registro().indexOf(columna) >= 0)
        return true;
    c.terminar();
    return ejecutar(bd, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(tabla, columna), {},
                    error);
}

} // namespace

const QList<PasoMigracion>& escaleraMigraciones() {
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
    };
    return escalera;
}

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

bool migrar(const QSqlDatabase& bd, int version, int hasta, const QList<PasoMigracion>& escalera,
            QString* error) {
    if (version >= hasta)
        return true;
    Transaccion t(bd);
    if (!t.iniciada()) {
        *error = t.error();
        return false;
    }
    int actual = escalera.isEmpty() ? version : std::max(version, escalera.first().desde);
    for (const PasoMigracion& paso : escalera) {
        if (paso.desde < actual || actual >= hasta)
            continue;
        if (paso.desde != actual)
            break;
        QString motivo;
        if (!paso.aplicar(bd, &motivo)) {
            *error = QStringLiteral("no se pudo actualizar de la versión %1 a la %2 (%3): %4")
                         .arg(paso.desde)
                         .arg(paso.desde + 1)
                         .arg(paso.descripcion, motivo);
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
    if (!escribirVersion(bd, hasta, error))
        return false;
    if (!t.confirmar()) {
        *error = t.error();
        return false;
    }
    return true;
}

} // namespace db
