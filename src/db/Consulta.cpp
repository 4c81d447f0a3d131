#include "db/Consulta.h"

#include "db/Causas.h"
#include "db/Dialecto.h"
#include "db/Postgres.h"

#include <QSqlDriver>
#include <QSqlRecord>

#include <algorithm>

namespace db {

namespace {

// Set on a server connection's driver while a Transaccion is open on it.
constexpr char kEnTransaccion[] = "telpaEnTransaccion";

// A server connection whose session was lost (a restart, a network cut) is opened again, so the
// user's next action works without restarting the program. Never inside a transaction: its
// statements went with the lost session, and going on in a new one would store half of it.
bool reabrible(const QSqlDatabase& bd) {
    return motor(bd) == Motor::PostgreSQL && !bd.driver()->property(kEnTransaccion).toBool();
}

bool reabrirSiSePerdio(QSqlDatabase bd, const QSqlError& error) {
    if (!reabrible(bd) || !conexionPerdida(error.text()))
        return false;
    bd.close();
    return bd.open();
}

} // namespace

bool conectada(QSqlDatabase bd) {
    // The server's driver closes itself when it finds its session lost.
    return bd.isOpen() || (reabrible(bd) && bd.open());
}

Motor motor(const QSqlDatabase& bd) {
    if (bd.driverName() == QLatin1String("QSQLITE"))
        return Motor::SQLite;
    if (bd.driverName() == QLatin1String("QPSQL"))
        return Motor::PostgreSQL;
    return Motor::Otro;
}

QString versionMotor(const QSqlDatabase& bd) {
    if (motor(bd) == Motor::PostgreSQL) {
        // "15.18 (Debian 15.18-0+deb12u1)": the number is what tells.
        Consulta q(bd, QStringLiteral("SELECT current_setting('server_version')"));
        return q.ejecutar() && q.siguiente()
                   ? QStringLiteral("PostgreSQL ") + q.valor(0).toString().section(u' ', 0, 0)
                   : QStringLiteral("PostgreSQL");
    }
    if (motor(bd) != Motor::SQLite)
        return bd.driverName();
    // SQLite-only function.
    Consulta q(bd, QStringLiteral("SELECT sqlite_version()"));
    return q.ejecutar() && q.siguiente() ? QStringLiteral("SQLite ") + q.valor(0).toString()
                                         : QStringLiteral("SQLite");
}

std::optional<double> numero(const QVariant& valor) {
    if (valor.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = valor.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

QString identificador(const QString& nombre) {
    const bool simple = !nombre.isEmpty() && !nombre.front().isDigit() &&
                        std::all_of(nombre.begin(), nombre.end(), [](QChar c) {
                            return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_';
                        });
    if (simple)
        return nombre;
    return QLatin1Char('"') + QString(nombre).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

Consulta::Consulta(const QSqlDatabase& bd, const QString& sentencia) : bd_(bd), q_(bd) {
    const bool servidor = motor(bd) == Motor::PostgreSQL;
    // The server's driver reads forward-only rows one at a time and drops the rest when another
    // statement runs on the connection; read whole, rows survive a statement run meanwhile.
    q_.setForwardOnly(!servidor);
    static const QStringList preparables{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                         QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                         QStringLiteral("VALUES"), QStringLiteral("WITH")};
    const QString texto = servidor ? sqlPostgres(sentencia) : sentencia;
    const QString primera = texto.trimmed().section(u' ', 0, 0).toUpper();
    if (!conectada(bd)) {
        error_ = QStringLiteral("no hay conexión abierta con la base de datos de casos.");
    } else if (servidor && !preparables.contains(primera)) {
        directa_ = texto;
    } else if (servidor && primera == QLatin1String("SELECT") && !texto.contains(u'?')) {
        directa_ = texto;
        lectura_ = true;
    } else if (!q_.prepare(texto)) {
        // Nothing ran yet: on a session found lost, prepared again in a new one.
        if (reabrirSiSePerdio(bd, q_.lastError())) {
            q_ = QSqlQuery(bd);
            q_.setForwardOnly(!servidor);
            if (q_.prepare(texto))
                return;
        }
        error_ = explicar(q_.lastError());
    }
}

bool Consulta::ejecutar(const QVariantList& valores) {
    if (!ok())
        return false;
    if (!directa_.isEmpty()) {
        if (!valores.isEmpty()) {
            error_ = QStringLiteral("esta sentencia no admite valores.");
            return false;
        }
        if (q_.exec(directa_))
            return true;
        // A read that met a lost session runs again in a new one, as a preparation would
        // have; reading twice changes nothing.
        if (lectura_ && reabrirSiSePerdio(bd_, q_.lastError())) {
            q_ = QSqlQuery(bd_);
            q_.setForwardOnly(false);
            if (q_.exec(directa_))
                return true;
        }
        error_ = explicar(q_.lastError());
        return false;
    }
    for (qsizetype i = 0; i < valores.size(); ++i)
        q_.bindValue(int(i), valores.at(i));
    if (q_.exec())
        return true;
    error_ = explicar(q_.lastError());
    return false;
}

bool Consulta::siguiente() {
    if (!ok())
        return false;
    if (q_.next())
        return true;
    // A read cut short by an error is no end of rows.
    if (q_.lastError().isValid())
        error_ = explicar(q_.lastError());
    return false;
}

int Consulta::columnas() const {
    return q_.record().count();
}

bool ejecutar(const QSqlDatabase& bd, const QString& sentencia, const QVariantList& valores,
              QString* error) {
    Consulta c(bd, sentencia);
    if (c.ejecutar(valores))
        return true;
    *error = c.error();
    return false;
}

Transaccion::Transaccion(QSqlDatabase bd) : bd_(bd) {
    if (!conectada(bd_)) {
        error_ = QStringLiteral("no hay conexión abierta con la base de datos de casos.");
    } else if (motor(bd_) != Motor::SQLite) {
        iniciada_ =
            bd_.transaction() || (reabrirSiSePerdio(bd_, bd_.lastError()) && bd_.transaction());
        if (iniciada_)
            bd_.driver()->setProperty(kEnTransaccion, true);
        else
            error_ = explicar(bd_.lastError());
    } else {
        // A deferred transaction that has read meets a concurrent writer at its first write,
        // and the engine then fails at once instead of waiting.
        QSqlQuery q(bd_);
        if (!(iniciada_ = q.exec(QStringLiteral("BEGIN IMMEDIATE"))))
            error_ = explicar(q.lastError());
    }
}

Transaccion::~Transaccion() {
    if (iniciada_ && !confirmada_)
        bd_.rollback();
    if (iniciada_ && bd_.driver())
        bd_.driver()->setProperty(kEnTransaccion, false);
}

bool Transaccion::confirmar() {
    if (!iniciada_)
        return false;
    if (bd_.commit()) {
        confirmada_ = true;
        return true;
    }
    error_ = explicar(bd_.lastError());
    return false;
}

} // namespace db
