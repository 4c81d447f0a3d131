#include "db/Respaldo.h"

#include "db/BaseDatos.h"
#include "db/Consulta.h"
#include "db/Migraciones.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSqlError>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace db {

namespace {

QString nativa(const QString& ruta) {
    return QDir::toNativeSeparators(ruta);
}

// Flushes a finished file to the disk before it takes its final name.
bool sincronizar(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(f.handle()) == 0;
#else
    return true;
#endif
}

// A rename that replaces an existing target in one step.
bool renombrar(const QString& desde, const QString& hasta) {
    std::error_code ec;
    std::filesystem::rename(desde.toStdString(), hasta.toStdString(), ec);
    return !ec;
}

} // namespace

bool respaldar(const QSqlDatabase& bd, const QString& destino, QString* error) {
    const auto fallo = [&](const QString& motivo) {
        *error =
            QStringLiteral("No se pudo escribir el respaldo «%1»: %2").arg(nativa(destino), motivo);
        return false;
    };
    if (motor(bd) != Motor::SQLite)
        return fallo(QStringLiteral("solo se pueden respaldar bases de datos en archivo (SQLite); "
                                    "respalde el servidor con sus propias herramientas."));
    const QFileInfo info(destino);
    const QFileInfo base(bd.databaseName());
    if (info.exists() && base.exists() && info.canonicalFilePath() == base.canonicalFilePath())
        return fallo(QStringLiteral("es la misma base de datos abierta."));
    if (!QFileInfo(info.absolutePath()).isDir())
        return fallo(QStringLiteral("no existe la carpeta %1.").arg(nativa(info.absolutePath())));

    // The process number keeps two programs backing up to one name off each other's file.
    const QString temporal =
        info.absoluteFilePath() +
        QStringLiteral(".respaldando-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temporal);
    // SQLite-only: VACUUM INTO reads one snapshot of everything committed, whatever sits in the
    // write-ahead log or is being written by another connection.
    Consulta q(bd, QStringLiteral("VACUUM INTO ?"));
    const bool escrito = q.ejecutar({temporal});
    q.terminar();
    if (!escrito) {
        QFile::remove(temporal);
        return fallo(q.error());
    }
    if (!sincronizar(temporal)) {
        QFile::remove(temporal);
        return fallo(QStringLiteral("falló la escritura en el disco."));
    }
    if (!renombrar(temporal, info.absoluteFilePath())) {
        QFile::remove(temporal);
        return fallo(QStringLiteral("no se pudo dar su nombre final al archivo."));
    }
    return true;
}

QString carpetaRespaldos(const QString& rutaBase) {
    return QFileInfo(rutaBase).absoluteDir().filePath(QStringLiteral("respaldos"));
}

bool respaldoAutomatico(const QSqlDatabase& bd, const QString& motivo, const QDateTime& momento,
                        QString* rutaRespaldo, QString* error) {
    rutaRespaldo->clear();
    if (motor(bd) != Motor::SQLite)
        return true;
    const QString rutaBase = bd.databaseName();
    const QDir carpeta(carpetaRespaldos(rutaBase));
    if (!QDir().mkpath(carpeta.path())) {
        *error = QStringLiteral("No se pudo crear la carpeta de respaldos %1.")
                     .arg(nativa(carpeta.path()));
        return false;
    }
    // The moment first, so that the names sort by age.
    const QString prefijo = QFileInfo(rutaBase).completeBaseName() + QLatin1Char('-');
    const QString nombre =
        prefijo + momento.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('-') + motivo;
    // The name is claimed by creating it, so two programs backing up in the same second keep
    // a backup each.
    QString ruta = carpeta.filePath(nombre + QStringLiteral(".sqlite"));
    for (int n = 2;; ++n) {
        QFile reserva(ruta);
        if (reserva.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!reserva.exists() || n > 1000) {
            *error =
                QStringLiteral("No se pudo crear el respaldo en %1.").arg(nativa(carpeta.path()));
            return false;
        }
        ruta = carpeta.filePath(nombre + QStringLiteral("-%1.sqlite").arg(n));
    }
    if (!respaldar(bd, ruta, error)) {
        QFile::remove(ruta);
        return false;
    }

    QStringList antiguos =
        carpeta.entryList({prefijo + QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name);
    while (antiguos.size() > kRespaldosGuardados)
        QFile::remove(carpeta.filePath(antiguos.takeFirst()));
    *rutaRespaldo = ruta;
    return true;
}

namespace {

const QString kConexionOrigen = QStringLiteral("TelpaVidu-origen");
const QString kConexionCopia = QStringLiteral("TelpaVidu-restaurando");

// A copy of `origen` at `copia`, read without writing to it. Empty, or why it failed.
QString copiarOrigen(const QString& origen, const QString& copia) {
    QString motivo;
    {
        QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexionOrigen);
        o.setDatabaseName(origen);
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
    for (const auto& [tabla, columnas] : destino)
        if (!ejecutar(bd, QStringLiteral("DELETE FROM main.%1").arg(identificador(tabla)), {},
                      error))
            return false;
    for (const auto& [tabla, columnas] : destino) {
        const QString lista = columnas.join(QStringLiteral(", "));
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
    if (info.canonicalFilePath() == QFileInfo(bd.databaseName()).canonicalFilePath())
        return rechazar(QStringLiteral("es la misma base de datos abierta."));

    const QString copia = bd.databaseName() + QStringLiteral(".restaurando");
    QFile::remove(copia);
    QString motivo = copiarOrigen(origen, copia);
    if (!motivo.isEmpty()) {
        QFile::remove(copia);
        return rechazar(QStringLiteral("no es una base de datos de TelpaVidu legible (%1).")
                            .arg(motivo.trimmed()));
    }
    motivo = prepararCopia(copia);
    if (!motivo.isEmpty()) {
        QFile::remove(copia);
        return rechazar(motivo);
    }

    if (!respaldoAutomatico(bd, QStringLiteral("restaurar"), momento, &r.respaldo, &r.error)) {
        QFile::remove(copia);
        return r;
    }
    QString error;
    if (!ejecutar(bd, QStringLiteral("ATTACH DATABASE ? AS restaurada"), {copia}, &error)) {
        QFile::remove(copia);
        r.error = QStringLiteral("No se pudo restaurar; la base de datos no cambió: %1").arg(error);
        return r;
    }
    const bool hecho = reemplazar(bd, &error);
    QString ignorado;
    ejecutar(bd, QStringLiteral("DETACH DATABASE restaurada"), {}, &ignorado);
    QFile::remove(copia);
    if (!hecho)
        r.error = QStringLiteral("No se pudo restaurar; la base de datos no cambió: %1").arg(error);
    return r;
}

} // namespace db
