/*
 * Copies a whole case database from one open connection to another, and runs that copy as the
 * migrar command. migrarBase first asks rechazoMigrar whether the pair may be used, opens both
 * databases under fixed connection names, runs copiarBase and turns its result into an exit
 * status. copiarBase holds a read transaction on the source and a write transaction on the
 * destination, and refuses a destination that has projects unless told to replace it. It then
 * empties the destination's tables in reverse schema order, fills them in schema order through
 * copiarTabla, and moves the server's numbering past the copied identifiers before it confirms.
 */
#include "db/CopiaBase.h"

#include "db/BaseDatos.h"
#include "db/Consulta.h"
#include "db/Dialecto.h"
#include "db/Esquema.h"
#include "db/InsercionLotes.h"
#include "db/Postgres.h"
#include "fields/TextoNumero.h"
#include "platform/Archivos.h"
#include "platform/Salidas.h"

#include <QDir>

#include <QSqlField>
#include <QSqlRecord>

namespace db {

namespace {

// Wording for a project count: exactly 1 is singular; any other value, 0 included, goes through
// fields::textoAgrupado and takes the plural.
QString proyectos(qint64 n) {
    return n == 1 ? QStringLiteral("1 proyecto")
                  : fields::textoAgrupado(double(n)) + QStringLiteral(" proyectos");
}

// Double quotes around a table name so the name keeps its case; inner quotes are not doubled, and
// every name passed here comes from tablasDeclaradas.
QString citado(const QString& nombre) {
    return QLatin1Char('"') + nombre + QLatin1Char('"');
}

// A value as the destination's column takes it: the file keeps booleans as 0/1.
QVariant paraDestino(const QVariant& v, QMetaType::Type tipo) {
    // Only a non-null value bound for a Bool destination column changes: 1 becomes true and 0
    // false. Nulls and values for every other column type pass through untouched.
    if (v.isNull() || tipo != QMetaType::Bool)
        return v;
    return QVariant(v.toBool());
}

// Rows read from a server per round trip: its driver holds a whole result in memory, so a
// table is read through a cursor, a page at a time.
constexpr int kFilasPorPagina = 5000;

// Copies one table's rows by column name and only adds rows, so copiarBase empties the table
// first. It returns false with *error set at the first failed query, missing column or failed
// insert.
bool copiarTabla(const QSqlDatabase& origen, const QSqlDatabase& destino, const QString& tabla,
                 QString* error) {
    // A query that matches no row still yields the destination's columns with their types, which
    // decide below how each source value is converted.
    Consulta tipos(destino, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(citado(tabla)));
    if (!tipos.ejecutar()) {
        *error = tipos.error();
        return false;
    }
    const QSqlRecord registroDestino = tipos.registro();
    tipos.terminar();

    // The file streams its rows as they are read (forward only); the server, inside the
    // source's read transaction, through a cursor.
    const bool porCursor = motor(origen) == Motor::PostgreSQL;
    // A server source is read through a cursor named copia. A cursor without WITH HOLD lives only
    // inside a transaction. It is closed at the end, so the next table can declare the same name.
    if (porCursor && !ejecutar(origen,
                               QStringLiteral("DECLARE copia NO SCROLL CURSOR FOR SELECT * FROM %1")
                                   .arg(citado(tabla)),
                               {}, error))
        return false;
    // On a server, each execution fetches the next page of at most kFilasPorPagina rows from the
    // cursor; on a file, it returns the whole table once.
    Consulta lectura(origen, porCursor ? QStringLiteral("FETCH %1 FROM copia").arg(kFilasPorPagina)
                                       : QStringLiteral("SELECT * FROM %1").arg(citado(tabla)));
    if (!lectura.ejecutar()) {
        *error = lectura.error();
        return false;
    }
    const QSqlRecord registro = lectura.registro();
    QStringList columnas;
    QList<QMetaType::Type> tiposDestino;
    // Every source column must exist in the destination. Columns keep the source's order for the
    // insert, and destination columns the source lacks are not written.
    for (int i = 0; i < registro.count(); ++i) {
        columnas << registro.fieldName(i);
        const int j = registroDestino.indexOf(registro.fieldName(i));
        if (j < 0) {
            *error = QStringLiteral("la tabla %1 del destino no tiene la columna %2.")
                         .arg(tabla, registro.fieldName(i));
            return false;
        }
        // Destination types are kept in the same order as columnas, so paraDestino is applied by
        // position.
        tiposDestino << QMetaType::Type(registroDestino.field(j).metaType().id());
    }

    InsercionLotes escritura(destino, tabla, columnas);
    for (;;) {
        int leidas = 0;
        while (lectura.siguiente()) {
            ++leidas;
            QVariantList fila;
            fila.reserve(columnas.size());
            for (int i = 0; i < columnas.size(); ++i)
                fila << paraDestino(lectura.valor(i), tiposDestino.at(i));
            if (!escritura.agregar(fila, error))
                return false;
        }
        // siguiente returning false may mean an error rather than the end, so ok() is checked
        // before the page is taken as complete.
        if (!lectura.ok()) {
            *error = lectura.error();
            return false;
        }
        // A short page is the last.
        if (!porCursor || leidas < kFilasPorPagina)
            break;
        // Running the FETCH again reads the next page. With 12000 rows the pages are 5000, 5000
        // and 2000, and the short third page stops the loop. With exactly 10000 rows, a third
        // FETCH returns 0 rows, which also counts as short.
        if (!lectura.ejecutar()) {
            *error = lectura.error();
            return false;
        }
    }
    // The page query is finished before CLOSE, and both come before vaciar; the table counts as
    // copied only if vaciar also succeeds.
    lectura.terminar();
    if (porCursor && !ejecutar(origen, QStringLiteral("CLOSE copia"), {}, error))
        return false;
    return escritura.vaciar(error);
}

// Counts InformacionTerreno rows, which are the projects. It returns -1 with *error set when the
// query fails or yields no row, so 0 means a readable but empty table.
qint64 contarProyectos(const QSqlDatabase& bd, QString* error) {
    Consulta c(bd, QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno"));
    if (c.ejecutar() && c.siguiente())
        return c.valor(0).toLongLong();
    *error = c.error();
    return -1;
}

} // namespace

// Changes only a PostgreSQL database; any other engine returns true at once. For each identity
// column, setval with is_called false makes the next generated value MAX+1: highest idProyecto 42
// gives 43 next, and an empty table gives 1. The table name is double-quoted inside the literal so
// pg_get_serial_sequence keeps its case.
bool ajustarNumeracion(const QSqlDatabase& bd, QString* error) {
    if (motor(bd) != Motor::PostgreSQL)
        return true;
    // Projects and sections are the tables the database numbers.
    for (const auto& [tabla, columna] :
         {std::pair{"InformacionTerreno", "idProyecto"}, std::pair{"Tramos", "idTramo"}})
        if (!ejecutar(bd,
                      QStringLiteral("SELECT setval(pg_get_serial_sequence('\"%1\"', '%2'),"
                                     " COALESCE(MAX(%2), 0) + 1, false) FROM %1")
                          .arg(QLatin1String(tabla), QLatin1String(columna)),
                      {}, error))
            return false;
    return true;
}

ResultadoCopia copiarBase(const QSqlDatabase& origen, const QSqlDatabase& destino,
                          bool reemplazar) {
    ResultadoCopia r;
    // Tables in schema creation order, where referenced tables come before the ones that refer to
    // them; this sets both the delete order and the copy order.
    const QStringList tablas = tablasDeclaradas(sentenciasEsquema());

    // One snapshot of the source, even while others keep writing into it.
    Transaccion lecturaOrigen(origen);
    if (!lecturaOrigen.iniciada()) {
        r.error = QStringLiteral("no se pudo leer el origen: %1").arg(lecturaOrigen.error());
        return r;
    }
    // SET TRANSACTION must precede the transaction's first query, so it runs right after the
    // source transaction starts and before anything is read.
    if (motor(origen) == Motor::PostgreSQL &&
        !ejecutar(origen, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"), {},
                  &r.error))
        return r;

    Transaccion t(destino);
    if (!t.iniciada()) {
        r.error = QStringLiteral("no se pudo escribir en el destino: %1").arg(t.error());
        return r;
    }
    // The count runs inside the destination transaction; -1 stops the copy and keeps the counting
    // error.
    const qint64 enDestino = contarProyectos(destino, &r.error);
    if (enDestino < 0)
        return r;
    // Only this refusal sets rechazada, which migrarBase maps to exit status 1.
    if (enDestino > 0 && !reemplazar) {
        r.rechazada = true;
        r.error = QStringLiteral("el destino ya tiene %1 (use --reemplazar para sustituir todo"
                                 " su contenido).")
                      .arg(proyectos(enDestino));
        return r;
    }
    // Dependent tables first, so no reference is left pointing nowhere.
    for (auto it = tablas.crbegin(); it != tablas.crend(); ++it)
        if (!ejecutar(destino, QStringLiteral("DELETE FROM %1").arg(citado(*it)), {}, &r.error))
            return r;
    // Forward order: a row's referenced rows, such as Tramos before InformacionTerreno, are
    // already present when it is inserted.
    for (const QString& tabla : tablas) {
        QString motivo;
        if (!copiarTabla(origen, destino, tabla, &motivo)) {
            r.error = QStringLiteral("no se pudo copiar la tabla %1: %2").arg(tabla, motivo);
            return r;
        }
    }
    // Numbering is adjusted and projects recounted before confirmar, inside the same destination
    // transaction.
    if (!ajustarNumeracion(destino, &r.error))
        return r;
    // The reported number is counted in the destination after the copy, not taken from the source.
    r.proyectos = contarProyectos(destino, &r.error);
    if (r.proyectos < 0)
        return r;
    if (!t.confirmar()) {
        r.error = QStringLiteral("no se pudo confirmar la copia; el destino quedó como estaba: %1")
                      .arg(t.error());
        return r;
    }
    r.ok = true;
    return r;
}

namespace {

// Whether both name one database: one file whatever path or link names it, or one database of
// one server.
bool mismaBase(const QString& a, const QString& b) {
    // A server address and a file path never count as the same database.
    if (esDireccionPostgres(a) != esDireccionPostgres(b))
        return false;
    if (!esDireccionPostgres(a))
        return platform::mismoArchivo(a, b);
    DireccionPostgres da, dbb;
    QString ignorado;
    // Server addresses match on host (case-insensitive), port and database name, and the user is
    // not compared. An address that leerDireccion cannot read makes the pair count as different.
    return leerDireccion(a, &da, &ignorado) && leerDireccion(b, &dbb, &ignorado) &&
           da.servidor.compare(dbb.servidor, Qt::CaseInsensitive) == 0 && da.puerto == dbb.puerto &&
           da.base == dbb.base;
}

} // namespace

// The same-database check comes first. A server destination passes once that check is done; a file
// destination then goes through the output guard, with the source passed as a path it may not be.
QString rechazoMigrar(const QString& origen, const QString& destino) {
    if (mismaBase(origen, destino))
        return QStringLiteral("No se copió nada: el origen y el destino son la misma base de "
                              "datos (%1).")
            .arg(esDireccionPostgres(destino) ? QStringLiteral("la dirección dada dos veces")
                                              : QDir::toNativeSeparators(destino));
    if (esDireccionPostgres(destino))
        return {};
    // A file destination is written like any output: never the source, a folder or a device.
    const QString rechazo = platform::rechazoSalida(destino, {origen});
    return rechazo.isEmpty() ? QString() : QStringLiteral("No se copió nada. ") + rechazo;
}

int migrarBase(const QString& origen, const QString& destino, bool reemplazar, QTextStream& salida,
               QTextStream& errores) {
    // A refusal is reported before anything is opened, with status 2.
    if (const QString rechazo = rechazoMigrar(origen, destino); !rechazo.isEmpty()) {
        errores << rechazo << '\n';
        return 2;
    }
    // Fixed connection names let both be closed by name at the end, whichever path the copy took.
    const QString kOrigen = QStringLiteral("TelpaVidu-migrar-origen");
    const QString kDestino = QStringLiteral("TelpaVidu-migrar-destino");
    int estado = 2;
    {
        // A file copied from is read whole first: its damage must not travel.
        const Apertura a = abrirBaseDatos(origen, kOrigen, Revisar::Siempre);
        // The destination is opened only if the source opened. Otherwise b stays a default
        // Apertura, and the error printed is the source's.
        const Apertura b = a.ok ? abrirBaseDatos(destino, kDestino) : Apertura{};
        if (!a.ok || !b.ok) {
            errores << (a.ok ? b.error : a.error) << '\n';
        } else {
            const ResultadoCopia r =
                copiarBase(QSqlDatabase::database(kOrigen, false),
                           QSqlDatabase::database(kDestino, false), reemplazar);
            if (r.ok) {
                salida << QStringLiteral("Copiados %1 y todas las tablas de la base de"
                                         " datos de casos.")
                              .arg(proyectos(r.proyectos))
                       << '\n';
                estado = 0;
            } else {
                errores << QStringLiteral("No se copió nada: ") << r.error << '\n';
                // Only the refusal for existing projects gives 1; every other copy failure keeps
                // 2.
                estado = r.rechazada ? 1 : 2;
            }
        }
    }
    // The block above ends first, so the Apertura values and database handles it held are gone
    // before the connections are removed; Qt warns when a connection is removed while handles to
    // it are alive.
    cerrarBaseDatos(kOrigen);
    cerrarBaseDatos(kDestino);
    return estado;
}

QString ayudaMigrar() {
    return QStringLiteral(
        "Copia entre motores (telpavidu migrar):\n"
        "  ORIGEN y DESTINO son cada uno la ruta de un archivo SQLite o la dirección de una base\n"
        "  PostgreSQL, postgresql://usuario@servidor:puerto/base. La contraseña nunca va en la\n"
        "  dirección: se toma de la variable PGPASSWORD o del archivo ~/.pgpass. Se copian todas\n"
        "  las tablas con sus números de proyecto, en una sola transacción: todo o nada. Un\n"
        "  destino que no existe (o una base PostgreSQL vacía) se crea; uno que ya tiene\n"
        "  proyectos se rechaza, salvo con --reemplazar, que sustituye todo su contenido.\n");
}

} // namespace db
