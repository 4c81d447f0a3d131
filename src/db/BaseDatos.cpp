#include "db/BaseDatos.h"

#include "app/Module1.h"
#include "db/Esquema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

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

bool insertar(QSqlDatabase& bd, const QString& sentencia, const QList<QStringList>& filas,
              const std::function<QVariantList(const QStringList&)>& valores, QString* error) {
    QSqlQuery q(bd);
    if (!q.prepare(sentencia)) {
        *error = q.lastError().text();
        return false;
    }
    for (const QStringList& fila : filas) {
        const QVariantList v = valores(fila);
        for (qsizetype i = 0; i < v.size(); ++i)
            q.bindValue(int(i), v.at(i));
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool cargarSemilla(QSqlDatabase& bd, QString* error) {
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

bool ejecutar(QSqlDatabase& bd, const QString& sentencia, QString* error) {
    QSqlQuery q(bd);
    if (!q.exec(sentencia)) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

// What makes an existing file unfit; empty when it can serve.
QString comprobar(QSqlDatabase& bd) {
    QSqlQuery q(bd);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return QStringLiteral("no es una base de datos SQLite legible (%1).")
            .arg(q.lastError().text());
    const int version = q.value(0).toInt();
    if (version > kVersionEsquema)
        return QStringLiteral("fue creado por una versión más reciente de TelpaVidu.");
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')")))
        return QStringLiteral("no es una base de datos SQLite legible (%1).")
            .arg(q.lastError().text());
    QStringList presentes;
    while (q.next())
        presentes << q.value(0).toString();
    QStringList faltan;
    for (const QString& objeto : objetosRequeridos())
        if (!presentes.contains(objeto, Qt::CaseInsensitive))
            faltan << objeto;
    if (!faltan.isEmpty())
        return QStringLiteral("le faltan las tablas o vistas %1.")
            .arg(faltan.join(QStringLiteral(", ")));
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
        q.value(0).toString() != QLatin1String("ok"))
        return QStringLiteral("el archivo está dañado.");
    return {};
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

bool crearDesdeSemilla(QSqlDatabase& bd, QString* error) {
    error->clear();
    if (!bd.transaction()) {
        *error = bd.lastError().text();
        return false;
    }
    bool ok = true;
    for (const QString& s : sentenciasEsquema())
        if (!(ok = ejecutar(bd, s, error)))
            break;
    ok = ok && cargarSemilla(bd, error) &&
         ejecutar(bd, QStringLiteral("PRAGMA user_version = %1").arg(kVersionEsquema), error);
    if (ok && bd.commit())
        return true;
    if (error->isEmpty())
        *error = bd.lastError().text();
    bd.rollback();
    return false;
}

Apertura abrirBaseDatos(const QString& ruta) {
    Apertura r;
    cerrarBaseDatos();
    const QFileInfo info(ruta);
    if (!info.exists()) {
        QString error;
        if (!crearArchivo(ruta, &error)) {
            r.error = mensajeNoSirve(ruta, QStringLiteral("no se pudo crear (%1)").arg(error));
            return r;
        }
        r.creada = true;
    } else if (!info.isFile() || !info.isReadable() || !info.isWritable()) {
        r.error = mensajeNoSirve(ruta, QStringLiteral("no se puede leer y escribir."));
        return r;
    }

    QSqlDatabase bd =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Module1::kNombreConexion);
    bd.setDatabaseName(ruta);
    QString motivo;
    if (!bd.open())
        motivo = bd.lastError().text();
    else
        motivo = comprobar(bd);
    if (motivo.isEmpty()) {
        QSqlQuery q(bd);
        q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // A write-ahead log syncs the disk once per commit instead of twice.
        q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        r.ok = true;
        return r;
    }
    bd.close();
    bd = QSqlDatabase();
    QSqlDatabase::removeDatabase(Module1::kNombreConexion);
    r.error = mensajeNoSirve(ruta, motivo);
    return r;
}

void cerrarBaseDatos() {
    if (!QSqlDatabase::contains(Module1::kNombreConexion))
        return;
    {
        QSqlDatabase bd = QSqlDatabase::database(Module1::kNombreConexion, false);
        bd.close();
    }
    QSqlDatabase::removeDatabase(Module1::kNombreConexion);
}

} // namespace db
