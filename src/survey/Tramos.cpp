/*
 * Links surveys to the sections of a commune's street network, renames and merges sections, and
 * reads the network and its inspections. Every write runs inside one transaction; on PostgreSQL,
 * advisory locks and FOR UPDATE row locks make concurrent users wait for each other, while on the
 * other engine the file transaction's write lock does. EnlaceTramos::Impl either looks up each
 * section by key with a prepared statement, or, in a run of many, reads each commune whole into
 * porComuna, numbers new sections ahead through db::Numeracion and gathers their rows in
 * db::InsercionLotes. Those gathered rows must be written, by escribir() or through antesDe(),
 * before any rows referring to them.
 */
#include "survey/Tramos.h"

#include "db/Consulta.h"
#include "db/InsercionLotes.h"
#include "db/Numeracion.h"
#include "formats/ListaProblemas.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace survey {

namespace {

QString sinConexion() {
    return QStringLiteral("no hay conexión abierta con la base de datos de casos.");
}

QString tramoInexistente(qint64 idTramo) {
    return QStringLiteral("el tramo N° %1 ya no existe (otro usuario lo fusionó con otro o lo "
                          "eliminó); actualice la lista.")
        .arg(idTramo);
}

// A second section of one key and commune: the unique constraint of Tramos, on either engine.
bool esDuplicado(const QSqlError& e) {
    // The native codes are the ones the engines report for a unique-key violation; the message
    // text is checked too, for when no native code comes through.
    const QString codigo = e.nativeErrorCode();
    return codigo == QLatin1String("23505") || codigo == QLatin1String("2067") ||
           codigo == QLatin1String("1555") ||
           e.text().contains(QLatin1String("UNIQUE constraint failed"));
}

// The order matches the four name columns of every statement here; callers append the remaining
// placeholders with << after these four.
QVariantList valores(const NombreTramo& n) {
    return {n.calle, n.calzada, n.desde, n.hasta};
}

// On a server, whoever creates sections of a commune holds this lock (first key: sections; the
// second, the commune) until the end of its transaction: two saves creating the same section
// wait for each other, and the second finds the first's row instead of clashing with it.
QString bloquearComuna(const QString& comuna, const QSqlDatabase& bd) {
    if (db::motor(bd) != db::Motor::PostgreSQL)
        return {}; // the file's transaction holds its write lock already
    QString error;
    // The transaction-scoped lock is released at commit or rollback; hashtext turns the commune
    // code into the second integer key. Any failure comes back through `error`.
    db::ejecutar(bd, QStringLiteral("SELECT pg_advisory_xact_lock(5418191, hashtext(?))"), {comuna},
                 &error);
    return error;
}

// A run of many (a campaign) locks its communes in the order its file names them: two runs
// naming two communes in opposite orders would each wait for the other's. Runs of many take
// turns on this lock first (first key: runs), so they never hold a commune another run awaits.
QString tomarTurnoDeCorrida(const QSqlDatabase& bd) {
    if (db::motor(bd) != db::Motor::PostgreSQL)
        return {};
    QString error;
    // Every run of many uses the same second key, 0, so they all queue on one lock.
    db::ejecutar(bd, QStringLiteral("SELECT pg_advisory_xact_lock(5418192, 0)"), {}, &error);
    return error;
}

// Runs `cambiar` inside one transaction; on any failure everything is rolled back.
template <typename F> QString enTransaccion(const QSqlDatabase& bd, F cambiar) {
    if (!db::conectada(bd))
        return sinConexion();
    db::Transaccion t(bd);
    if (!t.iniciada())
        return t.error();
    // An error from `cambiar` returns before confirmar(), so nothing of it is committed.
    if (QString error = cambiar(); !error.isEmpty())
        return error;
    return t.confirmar() ? QString() : t.error();
}

struct TramoBloqueado {
    QString comuna;
    NombreTramo nombre;
};

// Reads the sections inside the caller's transaction and, on a server, locks their rows until
// its end, always in the order of their numbers: two users changing the same sections wait for
// each other instead of crossing. Empty when every one is there.
QString bloquearTramos(const QList<qint64>& ids, const QSqlDatabase& bd,
                       QHash<qint64, TramoBloqueado>* tramos) {
    // A sorted copy: merging 7 into 3 and merging 3 into 7 both lock 3 before 7, so neither save
    // can hold one section while waiting for the other.
    QList<qint64> orden = ids;
    std::sort(orden.begin(), orden.end());
    QString sentencia = QStringLiteral("SELECT idOficial, CalleCalz, IdentifCalz, InicioTramo,"
                                       " FinTramo FROM Tramos WHERE idTramo = ?");
    if (db::motor(bd) == db::Motor::PostgreSQL)
        sentencia += QStringLiteral(" FOR UPDATE");
    db::Consulta q(bd, sentencia);
    for (const qint64 id : orden) {
        if (!q.ejecutar({id}))
            return q.error();
        // No row while the query succeeded means the section was merged or removed meanwhile;
        // otherwise the query's own error is reported.
        if (!q.siguiente())
            return q.ok() ? tramoInexistente(id) : q.error();
        tramos->insert(id, {q.valor(0).toString(),
                            {q.valor(1).toString(), q.valor(2).toString(), q.valor(3).toString(),
                             q.valor(4).toString()}});
        // Ends this result before the same statement runs again for the next number.
        q.terminar();
    }
    return {};
}

// Gives every inspection of section `idTramo` its spelling.
QString nombrarInspecciones(qint64 idTramo, const NombreTramo& nombre, const QSqlDatabase& bd) {
    QString error;
    // The four name values fill the SET placeholders and the appended idTramo fills the WHERE one.
    db::ejecutar(bd,
                 QStringLiteral("UPDATE InformacionTerreno SET CalleCalz = ?, IdentifCalz = ?,"
                                " InicioTramo = ?, FinTramo = ? WHERE idTramo = ?"),
                 valores(nombre) << idTramo, &error);
    return error;
}

} // namespace

NombreTramo nombreTramo(const RegistroEncuesta& r) {
    return {r.calleCalz, r.identifCalz, r.inicioTramo, r.finTramo};
}

struct EnlaceTramos::Impl {
    // The three statements are prepared once and run again for every survey linked.
    Impl(const QSqlDatabase& base, bool todos)
        : bd(base), muchos(todos),
          buscar(base, QStringLiteral("SELECT idTramo, CalleCalz, IdentifCalz, InicioTramo,"
                                      " FinTramo FROM Tramos WHERE idOficial = ? AND Clave = ?")),
          crear(base, QStringLiteral("INSERT INTO Tramos (idOficial, CalleCalz, IdentifCalz,"
                                     " InicioTramo, FinTramo, Clave) VALUES (?, ?, ?, ?, ?, ?)"
                                     " ON CONFLICT (idOficial, Clave) DO NOTHING"
                                     " RETURNING idTramo")),
          nombrar(base, QStringLiteral("UPDATE Tramos SET CalleCalz = ?, IdentifCalz = ?,"
                                       " InicioTramo = ?, FinTramo = ? WHERE idTramo = ?")) {
        // A run of many numbers its new sections ahead and writes them many per statement.
        if (muchos) {
            // Numbers for new sections are handed out ahead, so a gathered row has its idTramo
            // before it is written; the column order matches the values enlazar() adds: number,
            // commune, the four name parts, key.
            numeracion.emplace(base, QStringLiteral("Tramos"), QStringLiteral("idTramo"));
            filas.emplace(base, QStringLiteral("Tramos"),
                          QStringList{QStringLiteral("idTramo"), QStringLiteral("idOficial"),
                                      QStringLiteral("CalleCalz"), QStringLiteral("IdentifCalz"),
                                      QStringLiteral("InicioTramo"), QStringLiteral("FinTramo"),
                                      QStringLiteral("Clave")});
        }
    }

    // A section's number and its spelling as read, or as this run last wrote it.
    struct Conocido {
        qint64 id = 0;
        NombreTramo nombre;
    };

    // The section of `clave`, read from the database: from the commune read whole in a run of
    // many, otherwise by itself.
    bool leer(const QString& comuna, const QString& clave, std::optional<Conocido>* tramo,
              QString* error) {
        if (muchos) {
            auto it = porComuna.find(comuna);
            if (it == porComuna.end()) {
                // An empty cache means this is the run's first commune: the run's turn is taken
                // before any commune lock, as tomarTurnoDeCorrida requires.
                if (porComuna.isEmpty())
                    if (QString e = tomarTurnoDeCorrida(bd); !e.isEmpty()) {
                        *error = e;
                        return false;
                    }
                // Read under the lock, the commune's sections stay as read until the commit.
                if (QString e = bloquearComuna(comuna, bd); !e.isEmpty()) {
                    *error = e;
                    return false;
                }
                // The commune's sections by key. A commune with no sections still leaves an empty
                // hash in the cache, so it is not read again.
                QHash<QString, Conocido> claves;
                db::Consulta q(bd, QStringLiteral("SELECT idTramo, CalleCalz, IdentifCalz,"
                                                  " InicioTramo, FinTramo, Clave FROM Tramos"
                                                  " WHERE idOficial = ?"));
                if (q.ejecutar({comuna}))
                    while (q.siguiente())
                        claves.insert(q.valor(5).toString(),
                                      {q.valor(0).toLongLong(),
                                       {q.valor(1).toString(), q.valor(2).toString(),
                                        q.valor(3).toString(), q.valor(4).toString()}});
                // Also catches a failed ejecutar(), which leaves the query not ok.
                if (!q.ok()) {
                    *error = q.error();
                    return false;
                }
                it = porComuna.insert(comuna, std::move(claves));
            }
            // A key that is absent yields nullopt and true: a section not found is not an error.
            const auto c = it->constFind(clave);
            *tramo = c == it->cend() ? std::nullopt : std::optional<Conocido>(*c);
            return true;
        }
        // Outside a run of many, every lookup asks the database again; nothing is cached.
        if (!buscar.ejecutar({comuna, clave})) {
            *error = buscar.error();
            return false;
        }
        *tramo = std::nullopt;
        if (buscar.siguiente())
            *tramo = Conocido{buscar.valor(0).toLongLong(),
                              {buscar.valor(1).toString(), buscar.valor(2).toString(),
                               buscar.valor(3).toString(), buscar.valor(4).toString()}};
        // Ends the result before the statement's state is checked, so the next lookup can run it
        // again.
        buscar.terminar();
        if (buscar.ok())
            return true;
        *error = buscar.error();
        return false;
    }

    // Only a run of many caches: what is remembered includes new sections still waiting in
    // `filas`.
    void recordar(const QString& comuna, const QString& clave, const Conocido& c) {
        if (muchos)
            porComuna[comuna].insert(clave, c);
    }

    QSqlDatabase bd;
    bool muchos;
    db::Consulta buscar;
    db::Consulta crear;
    db::Consulta nombrar;
    std::optional<db::Numeracion> numeracion; // a run of many only
    std::optional<db::InsercionLotes> filas;  // its new sections, not yet written
    // Commune code, then section key, to the section; filled only in a run of many.
    QHash<QString, QHash<QString, Conocido>> porComuna;
    // `creados` holds the numbers this run created and `vistos` every number it linked, so linking
    // five surveys over three sections of which one is new gives nuevos() 1 and conocidos() 2.
    QSet<qint64> creados;
    QSet<qint64> vistos;
};

EnlaceTramos::EnlaceTramos(const QSqlDatabase& bd, bool muchos)
    : d(std::make_unique<Impl>(bd, muchos)) {}

EnlaceTramos::~EnlaceTramos() = default;

int EnlaceTramos::nuevos() const {
    return int(d->creados.size());
}

int EnlaceTramos::conocidos() const {
    return int(d->vistos.size() - d->creados.size());
}

qint64 EnlaceTramos::enlazar(const QString& comuna, const NombreTramo& nombre, QString* error) {
    // The key ignores case, accents and repeated blanks, so two spellings of one section meet on
    // one key.
    const QString clave = claveTramo(nombre.calle, nombre.calzada, nombre.desde, nombre.hasta);
    std::optional<Impl::Conocido> tramo;
    if (!d->leer(comuna, clave, &tramo, error))
        return 0;
    // Nothing is inserted now: the number is taken and the row joins those gathered in `filas`.
    if (!tramo && d->muchos) {
        // The commune's sections were read under its lock: the section is new to everyone.
        const qint64 id = d->numeracion->siguiente(error);
        // A number of 0 means the numbering failed, with its reason already in *error.
        if (id == 0 ||
            !d->filas->agregar(QVariantList{id, comuna} + valores(nombre) << clave, error))
            return 0;
        tramo = Impl::Conocido{id, nombre};
        d->creados.insert(id);
    } else if (!tramo) {
        // Another user may create the same section meanwhile: its row is then the one.
        if (QString e = bloquearComuna(comuna, d->bd); !e.isEmpty()) {
            *error = e;
            return 0;
        }
        if (!d->crear.ejecutar(QVariantList{comuna} + valores(nombre) << clave)) {
            *error = d->crear.error();
            return 0;
        }
        if (d->crear.siguiente()) {
            tramo = Impl::Conocido{d->crear.valor(0).toLongLong(), nombre};
            d->creados.insert(tramo->id);
        }
        d->crear.terminar();
        if (!d->crear.ok()) {
            *error = d->crear.error();
            return 0;
        }
        // After a conflict the existing row is read instead; when that also finds nothing, the
        // section can be neither created nor found.
        if (!tramo) {
            if (!d->leer(comuna, clave, &tramo, error))
                return 0;
            if (!tramo) {
                *error = QStringLiteral("no se pudo crear el tramo «%1».").arg(nombre.calle);
                return 0;
            }
        }
    }
    // Same key, other spelling: stored "AV. X" and a survey's "Av. X" are one section, and the row
    // takes the survey's spelling.
    if (tramo->nombre != nombre) {
        // A section of this run still waiting to be written is written before it is renamed.
        if (d->filas && d->creados.contains(tramo->id) && !d->filas->vaciar(error))
            return 0;
        if (!d->nombrar.ejecutar(valores(nombre) << tramo->id)) {
            *error = d->nombrar.error();
            return 0;
        }
        // Updated so that recordar() caches the new spelling and later surveys compare against it.
        tramo->nombre = nombre;
    }
    d->recordar(comuna, clave, *tramo);
    d->vistos.insert(tramo->id);
    return tramo->id;
}

void EnlaceTramos::antesDe(db::InsercionLotes& referentes) {
    // The referring rows' statements are set to wait for the gathered sections.
    if (d->filas)
        referentes.despuesDe(*d->filas);
}

bool EnlaceTramos::escribir(QString* error) {
    // Outside a run of many nothing is gathered, so there is nothing to write.
    return !d->filas || d->filas->vaciar(error);
}

QString renombrarTramo(qint64 idTramo, const NombreTramo& nombre, const QSqlDatabase& bd) {
    // A blank street is refused before any transaction starts.
    if (nombre.calle.trimmed().isEmpty())
        return QStringLiteral("No se cambió el nombre del tramo: falta la calle.");
    const QString error = enTransaccion(bd, [&]() -> QString {
        QHash<qint64, TramoBloqueado> tramos;
        if (QString e = bloquearTramos({idTramo}, bd, &tramos); !e.isEmpty())
            return e;
        // The commune comes from the locked row, so the check below looks within the section's own
        // commune.
        const QString comuna = tramos.value(idTramo).comuna;
        const QString clave = claveTramo(nombre.calle, nombre.calzada, nombre.desde, nombre.hasta);
        // The section itself is excluded, so a new spelling of its own name, which keeps the same
        // key, passes.
        db::Consulta otro(bd, QStringLiteral("SELECT idTramo FROM Tramos WHERE idOficial = ?"
                                             " AND Clave = ? AND idTramo <> ?"));
        if (!otro.ejecutar({comuna, clave, idTramo}))
            return otro.error();
        if (otro.siguiente())
            return QStringLiteral("ese nombre es el del tramo N° %1 de la misma comuna; si son "
                                  "el mismo tramo, fusiónelos.")
                .arg(otro.valor(0).toLongLong());
        // siguiente() returning false is only "no clash" when the query is still ok.
        if (!otro.ok())
            return otro.error();
        otro.terminar();
        db::Consulta cambiar(bd, QStringLiteral("UPDATE Tramos SET CalleCalz = ?,"
                                                " IdentifCalz = ?, InicioTramo = ?, FinTramo = ?,"
                                                " Clave = ? WHERE idTramo = ?"));
        // Name and key change together. A unique-key failure here means another user took the key
        // after the check above.
        if (!cambiar.ejecutar(valores(nombre) << clave << idTramo))
            return esDuplicado(cambiar.errorSql())
                       ? QStringLiteral("otro usuario acaba de dar ese nombre a otro tramo de la "
                                        "comuna; si son el mismo tramo, fusiónelos.")
                       : cambiar.error();
        // The inspections take the new spelling in the same transaction.
        return nombrarInspecciones(idTramo, nombre, bd);
    });
    return error.isEmpty() ? QString()
                           : QStringLiteral("No se cambió el nombre del tramo; la base de datos "
                                            "quedó como estaba: %1")
                                 .arg(error);
}

QString fusionarTramos(qint64 conservado, qint64 absorbido, const QSqlDatabase& bd) {
    // The same number twice is refused before any lock is taken.
    if (conservado == absorbido)
        return QStringLiteral("No se fusionaron los tramos: son el mismo tramo.");
    const QString error = enTransaccion(bd, [&]() -> QString {
        QHash<qint64, TramoBloqueado> tramos;
        if (QString e = bloquearTramos({conservado, absorbido}, bd, &tramos); !e.isEmpty())
            return e;
        // Both numbers are in `tramos` once bloquearTramos() has succeeded.
        const TramoBloqueado& queda = tramos[conservado];
        if (queda.comuna != tramos.value(absorbido).comuna)
            return QStringLiteral("los tramos son de comunas distintas.");
        QString e;
        // The inspections are moved before the absorbed section is deleted, so none is left
        // referring to it.
        if (!db::ejecutar(bd,
                          QStringLiteral("UPDATE InformacionTerreno SET idTramo = ?"
                                         " WHERE idTramo = ?"),
                          {conservado, absorbido}, &e) ||
            !db::ejecutar(bd, QStringLiteral("DELETE FROM Tramos WHERE idTramo = ?"), {absorbido},
                          &e))
            return e;
        // The moved inspections take the kept section's spelling.
        return nombrarInspecciones(conservado, queda.nombre, bd);
    });
    return error.isEmpty() ? QString()
                           : QStringLiteral("No se fusionaron los tramos; la base de datos quedó "
                                            "como estaba: %1")
                                 .arg(error);
}

LecturaTramos leerTramos(const QString& comuna, const QSqlDatabase& bd) {
    LecturaTramos l;
    // Without a connection the error is set and the list stays empty.
    if (!db::conectada(bd)) {
        l.error = QStringLiteral("No se pudieron leer los tramos: ") + sinConexion();
        return l;
    }
    // One pass over the commune's inspections, each section's in survey order: the last row of
    // a section is its last inspection.
    db::Consulta q(bd, QStringLiteral("SELECT s.idTramo, s.CalleCalz, s.IdentifCalz,"
                                      " s.InicioTramo, s.FinTramo, t.idProyecto,"
                                      " t.AnoPostulacion, t.FechaInspeccion, p.P, p.PolSugerida"
                                      " FROM Tramos s"
                                      " LEFT JOIN InformacionTerreno t ON t.idTramo = s.idTramo"
                                      " LEFT JOIN InformacionProcesada p"
                                      " ON p.idProyecto = t.idProyecto"
                                      " WHERE s.idOficial = ?"
                                      " ORDER BY s.Clave, s.idTramo, t.FechaInspeccion,"
                                      " t.idProyecto"));
    // The LEFT JOINs give a section without inspections one row whose project columns are null, so
    // it is still listed.
    if (q.ejecutar({comuna}))
        while (q.siguiente()) {
            const qint64 id = q.valor(0).toLongLong();
            // Rows of one section come together because of the ORDER BY on key then number; a new
            // number starts a new entry.
            if (l.tramos.isEmpty() || l.tramos.constLast().idTramo != id) {
                TramoRed t;
                t.idTramo = id;
                t.nombre = {q.valor(1).toString(), q.valor(2).toString(), q.valor(3).toString(),
                            q.valor(4).toString()};
                l.tramos.append(t);
            }
            // A section with no inspection keeps inspecciones 0 and ultimoProyecto 0.
            if (q.valor(5).isNull())
                continue;
            TramoRed& t = l.tramos.last();
            ++t.inspecciones;
            // Each later row of the section overwrites these fields, so its last row, the latest
            // by date then project number, is the one left.
            t.ultimoProyecto = q.valor(5).toLongLong();
            t.ano = q.valor(6).isNull() ? std::nullopt : std::optional<int>(q.valor(6).toInt());
            // The date is parsed as ISO text.
            t.fecha = QDate::fromString(q.valor(7).toString(), Qt::ISODate);
            t.p = db::numero(q.valor(8));
            t.accion = q.valor(9).toString();
        }
    if (!q.ok()) {
        // On a failed read the partial list is dropped, so a caller gets either the whole network
        // or the error.
        l.tramos.clear();
        l.error = QStringLiteral("No se pudieron leer los tramos de la comuna %1: %2")
                      .arg(comuna, q.error());
    }
    return l;
}

ProyectoLeido ultimaInspeccion(qint64 idTramo, const QSqlDatabase& bd) {
    ProyectoLeido p;
    if (!db::conectada(bd)) {
        p.error = QStringLiteral("No se pudo leer el tramo: ") + sinConexion();
        return p;
    }
    db::Consulta q(bd, QStringLiteral("SELECT idProyecto FROM InformacionTerreno"
                                      " WHERE idTramo = ? ORDER BY FechaInspeccion DESC,"
                                      " idProyecto DESC LIMIT 1"));
    // Two failures share this branch: a query that failed, or no inspection at all; q.ok() tells
    // them apart.
    if (!q.ejecutar({idTramo}) || !q.siguiente()) {
        p.error =
            q.ok()
                ? QStringLiteral("El tramo N° %1 no tiene inspecciones.").arg(idTramo)
                : QStringLiteral("No se pudo leer el tramo N° %1: %2").arg(idTramo).arg(q.error());
        return p;
    }
    const qint64 id = q.valor(0).toLongLong();
    // Ends this query before leerProyecto() reads the project.
    q.terminar();
    p = leerProyecto(id, bd);
    p.registro.anoPostulacion = 0;
    p.registro.fechaInspeccion = {};
    return p;
}

InspeccionDelAno inspeccionDelAno(const QString& comuna, const NombreTramo& nombre, int ano,
                                  const QSqlDatabase& bd) {
    InspeccionDelAno r;
    db::Consulta q(bd, QStringLiteral("SELECT MIN(t.idProyecto) FROM InformacionTerreno t"
                                      " JOIN Tramos s ON s.idTramo = t.idTramo"
                                      " WHERE s.idOficial = ? AND s.Clave = ?"
                                      " AND t.AnoPostulacion = ?"));
    // MIN returns one row even when nothing matches, with a null value, hence the null check: no
    // inspection leaves `proyecto` empty.
    if (q.ejecutar(
            {comuna, claveTramo(nombre.calle, nombre.calzada, nombre.desde, nombre.hasta), ano}) &&
        q.siguiente() && !q.valor(0).isNull())
        r.proyecto = q.valor(0).toLongLong();
    // Only a failed query sets the error; finding no inspection is not one.
    if (!q.ok())
        r.error =
            QStringLiteral("No se pudieron leer las inspecciones del tramo: %1").arg(q.error());
    return r;
}

QString revisarFechaInspeccion(const QDate& fecha, const QDate& hoy) {
    // The validity check comes first, so year() is never asked of an invalid date.
    if (!fecha.isValid())
        return QStringLiteral("la fecha de inspección no es una fecha válida");
    if (fecha.year() < 2000)
        return QStringLiteral("la fecha de inspección %1 es anterior al año 2000")
            .arg(fecha.toString(QStringLiteral("dd-MM-yyyy")));
    // Today itself is accepted; only a day after `hoy` is refused.
    if (fecha > hoy)
        return QStringLiteral("la fecha de inspección %1 es posterior a hoy (%2)")
            .arg(fecha.toString(QStringLiteral("dd-MM-yyyy")),
                 hoy.toString(QStringLiteral("dd-MM-yyyy")));
    return {};
}

QDate leerFechaInspeccion(const QString& texto, const QDate& hoy, QString* motivo) {
    const QString t = texto.trimmed();
    QDate fecha;
    // The formats are tried in order and the first that parses wins; day and month may have one or
    // two digits in the first two.
    for (const char* formato : {"d-M-yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        fecha = QDate::fromString(t, QLatin1String(formato));
        if (fecha.isValid())
            break;
    }
    // No format matched the trimmed text.
    if (!fecha.isValid()) {
        *motivo = QStringLiteral("«%1» no es una fecha (dd-mm-aaaa)").arg(formatos::citar(t));
        return {};
    }
    *motivo = revisarFechaInspeccion(fecha, hoy);
    return motivo->isEmpty() ? fecha : QDate();
}

} // namespace survey
