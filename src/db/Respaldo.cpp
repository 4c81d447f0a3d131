#include "db/Respaldo.h"

#include "db/BaseDatos.h"
#include "db/Consulta.h"
#include "db/Migraciones.h"
#include "platform/Salidas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSqlError>

#include <atomic>

namespace db {

namespace {

QString nativa(const QString& ruta) {
    return QDir::toNativeSeparators(ruta);
}

// A connection of its own to the file `ruta`, removed when done.
template <typename F> QString conConexion(const QString& ruta, bool soloLectura, F&& usar) {
    // Each call gets its own connection name ("TelpaVidu-respaldo-1", "-2", ...), so calls never
    // share a QSqlDatabase entry. The counter is atomic, so two threads cannot get the same
    // number.
    static std::atomic<int> contador{0};
    const QString nombre = QStringLiteral("TelpaVidu-respaldo-%1").arg(++contador);
    QString motivo;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        c.setDatabaseName(ruta);
        if (soloLectura)
            c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                    .arg(kEsperaOcupadaMs));
        // An empty motivo means success; usar returns empty or a reason.
        if (!c.open())
            motivo = c.lastError().text();
        else
            motivo = usar(c);
        c.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return motivo;
}

// SQLite-only: VACUUM INTO reads one snapshot of everything committed, whatever sits in the
// write-ahead log or is being written, even by a transaction `bd` itself holds open.
QString copiarInstantanea(const QString& rutaBase, const QString& destino) {
    return conConexion(rutaBase, true, [&](const QSqlDatabase& c) {
        // The destination path is bound as a parameter, not spliced into the SQL.
        Consulta q(c, QStringLiteral("VACUUM INTO ?"));
        return q.ejecutar({destino}) ? QString() : q.error();
    });
}

// Why the copy at `ruta` would not serve as a backup: it must open as a case database and pass
// SQLite's whole integrity check.
QString comprobarCopia(const QString& ruta) {
    return conConexion(ruta, true, [&](const QSqlDatabase& c) {
        int version = 0;
        QString motivo = comprobarArchivo(c, &version);
        if (!motivo.isEmpty())
            return motivo;
        Consulta q(c, QStringLiteral("PRAGMA integrity_check"));
        if (!q.ejecutar() || !q.siguiente())
            return q.error();
        const QString resultado = q.valor(0).toString();
        // integrity_check returns the single row "ok" when the file is sound. Otherwise only the
        // first reported problem is quoted.
        return resultado == QLatin1String("ok")
                   ? QString()
                   : QStringLiteral("la copia no pasó la comprobación de integridad (%1).")
                         .arg(resultado);
    });
}

// A copy of `bd` made aside, checked and synced, ready to take its name.
bool prepararCopia(const QSqlDatabase& bd, platform::EscrituraAparte& e, QString* motivo) {
    // The order is fixed: abrir provides the temporary path, the copy and its check go there, and
    // completar runs only after the check passes. Only copy or check failures get the "No se pudo
    // escribir el respaldo" prefix; errors from abrir and completar are passed on as given.
    if (!e.abrir()) {
        *motivo = e.error();
        return false;
    }
    *motivo = copiarInstantanea(bd.databaseName(), e.rutaTemporal());
    if (motivo->isEmpty())
        *motivo = comprobarCopia(e.rutaTemporal());
    if (!motivo->isEmpty()) {
        *motivo = QStringLiteral("No se pudo escribir el respaldo «%1»: %2")
                      .arg(nativa(e.salida().ruta()), *motivo);
        return false;
    }
    if (!e.completar()) {
        *motivo = e.error();
        return false;
    }
    return true;
}

// A finished backup: an SQLite file. A killed backup of an earlier version left empty files
// under backup names.
bool esRespaldoCompleto(const QString& ruta) {
    // A valid SQLite file starts with these 16 header bytes. An empty or shorter file fails the
    // comparison.
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

bool respaldar(const QSqlDatabase& bd, const platform::SalidaPermitida& destino, QString* error) {
    if (motor(bd) != Motor::SQLite) {
        *error = QStringLiteral("No se pudo escribir el respaldo «%1»: solo se pueden respaldar "
                                "bases de datos en archivo (SQLite); respalde el servidor con "
                                "sus propias herramientas.")
                     .arg(nativa(destino.ruta()));
        return false;
    }
    platform::EscrituraAparte e(destino);
    if (!prepararCopia(bd, e, error))
        return false;
    // Only a copy that passed prepararCopia is published; if preparation fails, nothing takes the
    // destination's name.
    if (!e.publicar()) {
        *error = e.error();
        return false;
    }
    return true;
}

QString carpetaRespaldos(const QString& rutaBase) {
    // "/casos/obra.sqlite" gives "/casos/respaldos".
    return QFileInfo(rutaBase).absoluteDir().filePath(QStringLiteral("respaldos"));
}

bool respaldoAutomatico(const QSqlDatabase& bd, const QString& motivo, const QDateTime& momento,
                        QString* rutaRespaldo, QString* error) {
    // rutaRespaldo is set only at the very end, so it stays empty when no backup is written.
    rutaRespaldo->clear();
    // A server database gets no automatic backup, and that is not an error.
    if (motor(bd) != Motor::SQLite)
        return true;
    const QString rutaBase = bd.databaseName();
    const QDir carpeta(carpetaRespaldos(rutaBase));
    if (!QDir().mkpath(carpeta.path())) {
        *error = QStringLiteral("No se pudo crear la carpeta de respaldos %1.")
                     .arg(nativa(carpeta.path()));
        return false;
    }
    platform::limpiarTemporales(carpeta.path());
    // The moment first, so that the names sort by age.
    const QString prefijo = QFileInfo(rutaBase).completeBaseName() + QLatin1Char('-');
    // For "obra.sqlite" and motivo "restaurar" the name is
    // obra-<yyyyMMdd-HHmmss>-restaurar.sqlite.
    const QString nombre =
        prefijo + momento.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('-') + motivo;
    // n = 1 has no suffix; n = 2 gives "...-restaurar-2.sqlite".
    const auto candidato = [&](int n) {
        return carpeta.filePath(n == 1 ? nombre + QStringLiteral(".sqlite")
                                       : nombre + QStringLiteral("-%1.sqlite").arg(n));
    };
    std::optional<platform::SalidaPermitida> salida =
        platform::permitirSalida(candidato(1), {}, error, platform::Nombrada::PorPrograma);
    if (!salida)
        return false;
    platform::EscrituraAparte e(*salida);
    if (!prepararCopia(bd, e, error))
        return false;
    // The name is claimed only by the finished file, never replacing another program's backup
    // of the same second.
    for (int n = 1;; ++n) {
        salida = platform::permitirSalida(candidato(n), {}, error, platform::Nombrada::PorPrograma);
        if (!salida)
            return false;
        bool existia = false;
        // A name that is already taken sets existia, and the next number is tried. Any other
        // failure, or reaching 1000, stops with the writer's error.
        if (e.publicarSinReemplazar(*salida, &existia))
            break;
        if (!existia || n >= 1000) {
            *error = e.error();
            return false;
        }
    }

    // Names start with the moment, so the name-sorted list runs from oldest to newest. Zero-byte
    // files left under backup names are deleted; other files that are not complete backups are
    // left alone.
    QStringList completos;
    for (const QString& f :
         carpeta.entryList({prefijo + QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name)) {
        const QString ruta = carpeta.filePath(f);
        if (esRespaldoCompleto(ruta))
            completos << ruta;
        else if (QFileInfo(ruta).size() == 0)
            QFile::remove(ruta);
    }
    // The oldest complete backups are removed first, until kRespaldosGuardados remain.
    while (completos.size() > kRespaldosGuardados)
        QFile::remove(completos.takeFirst());
    *rutaRespaldo = e.salida().ruta();
    return true;
}

namespace {

// Fixed connection names, unlike the numbered ones in conConexion.
const QString kConexionOrigen = QStringLiteral("TelpaVidu-origen");
const QString kConexionCopia = QStringLiteral("TelpaVidu-restaurando");

// A copy of `origen` at `copia`, read without writing to it. Empty, or why it failed.
QString copiarOrigen(const QString& origen, const QString& copia) {
    QString motivo;
    {
        QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexionOrigen);
        o.setDatabaseName(origen);
        // Read-only, so the source file is not touched, and with no busy timeout.
        o.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!o.open()) {
            motivo = o.lastError().text();
        } else {
            Consulta q(o, QStringLiteral("VACUUM INTO ?"));
            if (!q.ejecutar({copia}))
                motivo = q.error();
        }
        o.close();
    }
    QSqlDatabase::removeDatabase(kConexionOrigen);
    return motivo;
}

// Checks the working copy and brings it to the current schema. Empty, or why it cannot serve.
QString prepararCopia(const QString& copia) {
    QString motivo;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexionCopia);
        c.setDatabaseName(copia);
        int version = 0;
        if (!c.open())
            motivo = c.lastError().text();
        else if ((motivo = comprobarArchivo(c, &version)).isEmpty())
            migrar(c, version, kVersionEsquema, escaleraMigraciones(), &motivo);
        c.close();
    }
    QSqlDatabase::removeDatabase(kConexionCopia);
    return motivo;
}

// The tables of schema `esquema` ("main", "restaurada") with their columns.
bool tablas(const QSqlDatabase& bd, const QString& esquema, QList<QPair<QString, QStringList>>* t,
            QString* error) {
    // SQLite-only: the catalogue and table_info.
    Consulta q(bd, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'"
                                  " AND name NOT LIKE 'sqlite_%' ORDER BY name")
                       .arg(esquema));
    QStringList nombres;
    if (q.ejecutar())
        while (q.siguiente())
            nombres << q.valor(0).toString();
    // ok() is checked after the loop, so a failure while executing or while stepping is caught the
    // same way.
    if (!q.ok()) {
        *error = q.error();
        return false;
    }
    for (const QString& nombre : nombres) {
        Consulta c(bd, QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"));
        QStringList columnas;
        if (c.ejecutar({nombre, esquema}))
            while (c.siguiente())
                columnas << identificador(c.valor(0).toString());
        if (!c.ok()) {
            *error = c.error();
            return false;
        }
        t->append({nombre, columnas});
    }
    return true;
}

// Every table of main takes the rows of the attached copy, in one transaction.
bool reemplazar(const QSqlDatabase& bd, QString* error) {
    QList<QPair<QString, QStringList>> destino;
    // The column lists come from main and are read from restaurada under the same names. A table
    // missing from the copy makes its INSERT fail before the commit.
    if (!tablas(bd, QStringLiteral("main"), &destino, error))
        return false;
    Transaccion t(bd);
    if (!t.iniciada()) {
        *error = t.error();
        return false;
    }
    // Rows are deleted and inserted in any order; references are checked at the commit.
    if (!ejecutar(bd, QStringLiteral("PRAGMA defer_foreign_keys = ON"), {}, error))
        return false;
    // Every table is emptied before any row is inserted.
    for (const auto& [tabla, columnas] : destino)
        if (!ejecutar(bd, QStringLiteral("DELETE FROM main.%1").arg(identificador(tabla)), {},
                      error))
            return false;
    for (const auto& [tabla, columnas] : destino) {
        const QString lista = columnas.join(QStringLiteral(", "));
        // For table T with columns a, b this is INSERT INTO main.T (a, b) SELECT a, b FROM
        // restaurada.T, with the names quoted by identificador.
        if (!ejecutar(bd,
                      QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM restaurada.%1")
                          .arg(identificador(tabla), lista),
                      {}, error))
            return false;
    }
    // Numbers handed out by AUTOINCREMENT continue from the restored ones.
    if (!ejecutar(bd, QStringLiteral("DELETE FROM main.sqlite_sequence"), {}, error) ||
        !ejecutar(bd,
                  QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq)"
                                 " SELECT name, seq FROM restaurada.sqlite_sequence"),
                  {}, error))
        return false;
    // Any early return happens before confirmar, so nothing is committed.
    if (!t.confirmar()) {
        *error = t.error();
        return false;
    }
    return true;
}

} // namespace

Restauracion restaurar(const QSqlDatabase& bd, const QString& origen, const QDateTime& momento) {
    Restauracion r;
    const QString nombre = nativa(origen);
    // rechazada marks a source that cannot be used. Failures after that point, such as the backup,
    // ATTACH or the replacement, leave it false.
    const auto rechazar = [&](const QString& motivo) {
        r.rechazada = true;
        r.error = QStringLiteral("No se puede restaurar desde «%1»: %2 La base de datos no cambió.")
                      .arg(nombre, motivo);
        return r;
    };
    if (motor(bd) != Motor::SQLite) {
        r.error = QStringLiteral("Solo se pueden restaurar bases de datos en archivo (SQLite).");
        return r;
    }
    const QFileInfo info(origen);
    if (!info.isFile() || !info.isReadable())
        return rechazar(QStringLiteral("el archivo no existe o no se puede leer."));
    // Canonical paths resolve links and relative forms, so the open file is caught under any path.
    if (info.canonicalFilePath() == QFileInfo(bd.databaseName()).canonicalFilePath())
        return rechazar(QStringLiteral("es la misma base de datos abierta."));

    // For "/casos/obra.sqlite" the copy is "/casos/obra.sqlite.restaurando". A leftover copy is
    // deleted first, because VACUUM INTO will not write over a non-empty file.
    const QString copia = bd.databaseName() + QStringLiteral(".restaurando");
    QFile::remove(copia);
    QString motivo = copiarOrigen(origen, copia);
    if (!motivo.isEmpty()) {
        QFile::remove(copia);
        return rechazar(QStringLiteral("no es una base de datos de TelpaVidu legible (%1).")
                            .arg(motivo.trimmed()));
    }
    // The migration runs on the copy, so a source that cannot be brought to kVersionEsquema never
    // touches the open database.
    motivo = prepararCopia(copia);
    if (!motivo.isEmpty()) {
        QFile::remove(copia);
        return rechazar(motivo);
    }

    // The backup is made only after the copy has proved usable, and before the open database
    // changes. On failure, r.error already holds respaldoAutomatico's reason.
    if (!respaldoAutomatico(bd, QStringLiteral("restaurar"), momento, &r.respaldo, &r.error)) {
        QFile::remove(copia);
        return r;
    }
    QString error;
    // The schema name restaurada is the one that tablas and reemplazar read from.
    if (!ejecutar(bd, QStringLiteral("ATTACH DATABASE ? AS restaurada"), {copia}, &error)) {
        QFile::remove(copia);
        r.error = QStringLiteral("No se pudo restaurar; la base de datos no cambió: %1").arg(error);
        return r;
    }
    const bool hecho = reemplazar(bd, &error);
    QString ignorado;
    // DETACH runs whether or not the replacement succeeded, so the copy is released before it is
    // deleted. Its error is ignored.
    ejecutar(bd, QStringLiteral("DETACH DATABASE restaurada"), {}, &ignorado);
    QFile::remove(copia);
    if (!hecho)
        r.error = QStringLiteral("No se pudo restaurar; la base de datos no cambió: %1").arg(error);
    // r.respaldo keeps the backup's path even when the replacement failed.
    return r;
}

} // namespace db
