#include "db/BaseDatos.h"

#include "db/Causas.h"
#include "db/Consulta.h"
#include "db/Esquema.h"
#include "db/Postgres.h"
#include "db/Revision.h"
#include "platform/Salidas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <memory>

namespace db {

namespace {

const QString kConexionCreacion = QStringLiteral("TelpaVidu-creacion");

QString mensajeNoSirve(const QString& ruta, const QString& motivo) {
    return QStringLiteral("No se puede usar el archivo «%1» como base de datos de casos: %2")
        .arg(QDir::toNativeSeparators(ruta), motivo);
}

// Seed files: UTF-8 CSV with a header, comma separator and no quoted fields.
QList<QStringList> leerSemilla(const QString& nombre, QString* error) {
    QFile f(QStringLiteral(":/semilla/") + nombre);
    QList<QStringList> filas;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("falta el dato incorporado %1").arg(nombre);
        return filas;
    }
    QTextStream in(&f);
    in.readLine();
    while (!in.atEnd()) {
        const QString linea = in.readLine();
        if (!linea.isEmpty())
            filas.append(linea.split(QLatin1Char(',')));
    }
    return filas;
}

QVariant numeroONulo(const QString& texto) {
    return texto.isEmpty() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(texto.toDouble());
}

bool insertar(const QSqlDatabase& bd, const QString& sentencia, const QList<QStringList>& filas,
              const std::function<QVariantList(const QStringList&)>& valores, QString* error) {
    Consulta q(bd, sentencia);
    for (const QStringList& fila : filas)
        if (!q.ejecutar(valores(fila)))
            break;
    if (!q.ok())
        *error = q.error();
    return q.ok();
}

bool cargarSemilla(const QSqlDatabase& bd, QString* error) {
    const auto regiones = leerSemilla(QStringLiteral("territorio/regiones.csv"), error);
    const auto provincias = leerSemilla(QStringLiteral("territorio/provincias.csv"), error);
    const auto comunas = leerSemilla(QStringLiteral("territorio/comunas.csv"), error);
    const auto costos = leerSemilla(QStringLiteral("CostosUnitarios.csv"), error);
    const auto indices = leerSemilla(QStringLiteral("IndicesModificados.csv"), error);
    if (!error->isEmpty())
        return false;
    return insertar(
               bd, QStringLiteral("INSERT INTO Regiones VALUES (?, ?, ?)"), regiones,
               [](const QStringList& f) {
                   return QVariantList{f.at(1), f.at(0) + QStringLiteral("000"), f.at(2).toInt()};
               },
               error) &&
           // In code order, so that a region's provinces come back that way.
           insertar(
               bd, QStringLiteral("INSERT INTO Provincias VALUES (?, ?, ?)"), provincias,
               [](const QStringList& f) {
                   return QVariantList{f.at(0), f.at(1), f.at(0) + QStringLiteral("00")};
               },
               error) &&
           insertar(
               bd, QStringLiteral("INSERT INTO Comunas VALUES (?, ?)"), comunas,
               [](const QStringList& f) {
                   return QVariantList{f.at(0), f.at(1)};
               },
               error) &&
           insertar(
               bd, QStringLiteral("INSERT INTO CostosUnitarios VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               costos,
               [](const QStringList& f) {
                   QVariantList v{f.at(0)};
                   for (qsizetype i = 1; i < 8; ++i)
                       v << f.at(i).toDouble();
                   return v;
               },
               error) &&
           insertar(
               bd,
               QStringLiteral(
                   "INSERT INTO IndicesModificados (NomPolitica, idCasoTipico,"
                   " IdenticoCT, AnoPolitica, BNA, BC, TIR) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               indices,
               [](const QStringList& f) {
                   return QVariantList{f.at(0),
                                       f.at(1),
                                       f.at(2),
                                       f.at(3),
                                       numeroONulo(f.at(4)),
                                       numeroONulo(f.at(5)),
                                       numeroONulo(f.value(6))};
               },
               error);
}

// A database the engine could not read: for a file, the cause seen in the error, the file, its
// folder and the disk; then the engine's own words as a detail.
QString ilegible(const QSqlDatabase& bd, const QSqlError& error) {
    if (motor(bd) == Motor::PostgreSQL)
        return QStringLiteral("no es una base de datos de TelpaVidu.") +
               detalleTecnico(error.text());
    return causaApertura(bd.databaseName(), error) + QLatin1Char('.') +
           detalleTecnico(error.text());
}

QString consultaObjetos(const QSqlDatabase& bd) {
    return motor(bd) == Motor::PostgreSQL
               ? QStringLiteral("SELECT table_name FROM information_schema.tables"
                                " WHERE table_schema = current_schema()")
               : QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')");
}

// Tables and views of the database.
QStringList objetosPresentes(const QSqlDatabase& bd, QString* error) {
    Consulta q(bd, consultaObjetos(bd));
    QStringList presentes;
    if (q.ejecutar())
        while (q.siguiente())
            presentes << q.valor(0).toString();
    if (!q.ok())
        *error = q.error();
    return presentes;
}

// What makes an existing database unfit, from its header and schema; empty when it can serve.
// `version` receives the schema version it records.
QString comprobar(const QSqlDatabase& bd, int* version) {
    if (motor(bd) == Motor::PostgreSQL) {
        QString motivo;
        if ((*version = leerVersion(bd, &motivo)) < 0)
            return QStringLiteral("no es una base de datos de TelpaVidu (%1).").arg(motivo);
    } else {
        Consulta v(bd, QStringLiteral("PRAGMA user_version"));
        if (!v.ejecutar() || !v.siguiente())
            return ilegible(bd, v.errorSql());
        *version = v.valor(0).toInt();
    }
    if (*version > kVersionEsquema)
        return motor(bd) == Motor::PostgreSQL
                   ? QStringLiteral("fue creada por una versión más reciente de TelpaVidu.")
                   : QStringLiteral("fue creado por una versión más reciente de TelpaVidu.");
    Consulta q(bd, consultaObjetos(bd));
    QStringList presentes;
    if (q.ejecutar())
        while (q.siguiente())
            presentes << q.valor(0).toString();
    if (!q.ok())
        return ilegible(bd, q.errorSql());
    QStringList faltan;
    for (const QString& objeto : objetosRequeridos())
        if (!presentes.contains(objeto, Qt::CaseInsensitive))
            faltan << objeto;
    if (!faltan.isEmpty())
        return QStringLiteral("le faltan las tablas o vistas %1.")
            .arg(faltan.join(QStringLiteral(", ")));
    return {};
}

// Reads every page of an open file (its structure, not the indexes' agreement with their
// tables). Empty when sound; *concluida is false when it could not run (a lock held by another
// program), which says nothing of the file.
QString revisarCompleto(const QSqlDatabase& bd, bool* concluida) {
    *concluida = true;
    // SQLite-only.
    Consulta revision(bd, QStringLiteral("PRAGMA quick_check"));
    if (revision.ejecutar() && revision.siguiente() &&
        revision.valor(0).toString() == QLatin1String("ok"))
        return {};
    const Causa c = revision.ok() ? Causa::Danada : causa(revision.errorSql());
    if (c != Causa::Danada && c != Causa::NoEsBase) {
        *concluida = false;
        return revision.error();
    }
    return QStringLiteral("el archivo está dañado. «telpavidu comprobar» dice qué tablas; "
                          "restaure un respaldo sano.");
}

// What this process knows of each open file's opening, by connection name: its mark, held
// until the connection closes.
QHash<QString, std::shared_ptr<SeguimientoArchivo>>& seguimientos() {
    static QHash<QString, std::shared_ptr<SeguimientoArchivo>> s;
    return s;
}

// Brings a server database to the current schema: creates and seeds an empty one, climbs the
// ladder for an older one. A lock of the server's keeps two programs connecting at once from
// doing it twice.
QString prepararServidor(const QSqlDatabase& bd, bool* creada) {
    static const QString kBloqueo = QStringLiteral("SELECT pg_advisory_lock(5418190)");
    static const QString kDesbloqueo = QStringLiteral("SELECT pg_advisory_unlock(5418190)");
    QString motivo;
    if (!ejecutar(bd, kBloqueo, {}, &motivo))
        return motivo;
    const QStringList presentes = objetosPresentes(bd, &motivo);
    int version = 0;
    if (motivo.isEmpty() && presentes.isEmpty()) {
        *creada = crearDesdeSemilla(bd, &motivo);
    } else if (!motivo.isEmpty()) {
        // the list could not be read: the reason is returned as it is
    } else if (!presentes.contains(QLatin1String("VersionEsquema"))) {
        motivo = QStringLiteral("la base ya tiene tablas que no son de TelpaVidu; use una base"
                                " vacía.");
    } else if ((motivo = comprobar(bd, &version)).isEmpty()) {
        migrar(bd, version, kVersionEsquema, escaleraMigraciones(), &motivo);
    }
    QString ignorado;
    ejecutar(bd, kDesbloqueo, {}, &ignorado);
    return motivo;
}

Apertura abrirServidor(const QString& ruta, const QString& conexion) {
    Apertura r;
    DireccionPostgres d;
    QString motivo;
    if (!leerDireccion(ruta, &d, &motivo)) {
        // The address is not repeated: it may carry a password.
        r.error = QStringLiteral("No se puede usar esa dirección como base de datos de casos: %1")
                      .arg(motivo);
        return r;
    }
    const QString nombre = d.descripcion();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
#ifdef Q_OS_WIN
        r.error = QStringLiteral("No se puede usar la %1 como base de datos de casos: "
                                 "TelpaVidu para Windows abre solo archivos SQLite (no incluye "
                                 "el controlador de PostgreSQL). Use un archivo .sqlite, también "
                                 "en una carpeta compartida del servidor (\\\\servidor\\"
                                 "recurso\\…), o copie la base del servidor a un archivo con "
                                 "«telpavidu migrar» en un equipo Debian.")
                      .arg(nombre);
#else
        r.error = QStringLiteral("No se puede usar la %1 como base de datos de casos: falta el"
                                 " controlador de PostgreSQL de Qt (paquete libqt6sql6-psql).")
                      .arg(nombre);
#endif
        return r;
    }
    {
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conexion);
        if (conectarPostgres(bd, d, &motivo))
            motivo = prepararServidor(bd, &r.creada);
        if (motivo.isEmpty()) {
            r.ok = true;
            return r;
        }
        bd.close();
    }
    QSqlDatabase::removeDatabase(conexion);
    r.creada = false;
    r.error = QStringLiteral("No se puede usar la %1 como base de datos de casos: %2")
                  .arg(nombre, motivo);
    return r;
}

bool crearArchivo(const QString& ruta, QString* error) {
    const QFileInfo info(ruta);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("no se pudo crear la carpeta %1.")
                     .arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    // Built beside the target and renamed at the end, so no half-made file is ever left.
    const QString temporal = ruta + QStringLiteral(".creando");
    QFile::remove(temporal);
    bool ok = false;
    {
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexionCreacion);
        bd.setDatabaseName(temporal);
        ok = bd.open() && crearDesdeSemilla(bd, error);
        if (!ok && error->isEmpty())
            *error = bd.lastError().text();
        bd.close();
    }
    QSqlDatabase::removeDatabase(kConexionCreacion);
    if (ok && !QFile::rename(temporal, ruta)) {
        *error = QStringLiteral("no se pudo escribir el archivo.");
        ok = false;
    }
    if (!ok)
        QFile::remove(temporal);
    return ok;
}

} // namespace

QString comprobarArchivo(const QSqlDatabase& bd, int* version) {
    QString motivo = comprobar(bd, version);
    bool concluida = true;
    if (motivo.isEmpty() && motor(bd) == Motor::SQLite)
        motivo = revisarCompleto(bd, &concluida);
    return motivo;
}

QString comprobarEsquema(const QSqlDatabase& bd, int* version) {
    return comprobar(bd, version);
}

bool crearDesdeSemilla(const QSqlDatabase& bd, QString* error) {
    error->clear();
    Transaccion t(bd);
    if (!t.iniciada()) {
        *error = t.error();
        return false;
    }
    for (const QString& s : sentenciasEsquema())
        if (!ejecutar(bd, s, {}, error))
            return false;
    if (!cargarSemilla(bd, error) || !ejecutar(bd, origenIlustrativo(), {}, error) ||
        !escribirVersion(bd, kVersionEsquema, error))
        return false;
    if (t.confirmar())
        return true;
    *error = t.error();
    return false;
}

Apertura abrirBaseDatos(const QString& ruta, const QString& conexion, Revisar revisar) {
    cerrarBaseDatos(conexion);
    if (esDireccionPostgres(ruta))
        return abrirServidor(ruta, conexion);
    // From now on no output of the process may be this file or its working files.
    platform::protegerBaseDatos(ruta);
    Apertura r;
    const QFileInfo info(ruta);
    if (!info.exists()) {
        QString error;
        if (!crearArchivo(ruta, &error)) {
            r.error = mensajeNoSirve(ruta, QStringLiteral("no se pudo crear (%1)").arg(error));
            return r;
        }
        r.creada = true;
    } else if (!info.isFile()) {
        r.error = mensajeNoSirve(ruta, QStringLiteral("no es un archivo."));
        return r;
    } else if (!info.isReadable() || !info.isWritable()) {
        r.error = mensajeNoSirve(ruta, causaApertura(ruta, QSqlError()) + QLatin1Char('.'));
        return r;
    }

    auto seguimiento = std::make_shared<SeguimientoArchivo>(ruta);
    if (r.creada)
        seguimiento->revisado(true);
    QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
    bd.setDatabaseName(ruta);
    bd.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kEsperaOcupadaMs));
    QString motivo;
    int version = 0;
    if (!bd.open()) {
        motivo = ilegible(bd, bd.lastError());
    } else if ((motivo = comprobar(bd, &version)).isEmpty()) {
        // The whole file is read only where it may come damaged: reading a national file
        // whole at every opening took most of a short command's time.
        if (revisar == Revisar::Siempre || !seguimiento->motivoRevision().isEmpty()) {
            bool concluida = true;
            motivo = revisarCompleto(bd, &concluida);
            if (concluida)
                seguimiento->revisado(motivo.isEmpty());
        }
        if (motivo.isEmpty())
            migrar(bd, version, kVersionEsquema, escaleraMigraciones(), &motivo);
    }
    if (motivo.isEmpty()) {
        seguimiento->marcarAbierto();
        seguimientos().insert(conexion, seguimiento);
        // Settings of this connection, not of the file: a failure leaves the defaults.
        QString ignorado;
        ejecutar(bd, QStringLiteral("PRAGMA foreign_keys = ON"), {}, &ignorado);
        // A write-ahead log syncs the disk once per commit instead of twice.
        ejecutar(bd, QStringLiteral("PRAGMA journal_mode = WAL"), {}, &ignorado);
        r.ok = true;
        return r;
    }
    bd.close();
    bd = QSqlDatabase();
    QSqlDatabase::removeDatabase(conexion);
    r.error = mensajeNoSirve(ruta, motivo);
    return r;
}

void cerrarBaseDatos(const QString& conexion) {
    if (!QSqlDatabase::contains(conexion))
        return;
    {
        QSqlDatabase bd = QSqlDatabase::database(conexion, false);
        bd.close();
    }
    QSqlDatabase::removeDatabase(conexion);
    // Closed cleanly: its mark goes.
    seguimientos().remove(conexion);
}

} // namespace db
