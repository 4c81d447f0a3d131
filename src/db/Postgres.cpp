#include "db/Postgres.h"

#include <QSqlError>
#include <QUrl>

namespace db {

namespace {

// The match ignores case, so a phrase is found whatever capitals the driver's message uses.
bool contiene(const QString& texto, const char* trozo) {
    return texto.contains(QLatin1String(trozo), Qt::CaseInsensitive);
}

} // namespace

QString DireccionPostgres::descripcion() const {
    QString r = QStringLiteral("base «%1» en el servidor %2:%3").arg(base, servidor).arg(puerto);
    if (!usuario.isEmpty())
        r += QStringLiteral(" (usuario «%1»)").arg(usuario);
    return r;
}

bool esDireccionPostgres(const QString& ruta) {
    return ruta.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           ruta.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

bool leerDireccion(const QString& ruta, DireccionPostgres* d, QString* error) {
    // StrictMode makes QUrl refuse a malformed address instead of correcting it. The scheme is
    // checked separately because QUrl accepts any scheme.
    const QUrl url(ruta, QUrl::StrictMode);
    const QString forma = QStringLiteral("postgresql://usuario@servidor:puerto/base");
    if (!url.isValid() || !esDireccionPostgres(ruta)) {
        *error =
            QStringLiteral("la dirección del servidor no es válida; la forma es %1.").arg(forma);
        return false;
    }
    // The ':' test also catches "usuario:@servidor", whose password is empty but present. The
    // message never quotes the address, so a password in it is not repeated.
    if (!url.password().isEmpty() || url.userInfo().contains(u':')) {
        *error = QStringLiteral("la dirección no puede llevar la contraseña; déjela en la variable"
                                " PGPASSWORD o en el archivo ~/.pgpass.");
        return false;
    }
    if (url.hasQuery() || url.hasFragment()) {
        *error = QStringLiteral("la dirección del servidor lleva partes de más; la forma es %1.")
                     .arg(forma);
        return false;
    }
    d->usuario = url.userName();
    d->servidor = url.host();
    // port(5432) is the default used when the address names no port.
    d->puerto = url.port(5432);
    // Path "/telpa" gives "telpa". An empty path or "/" leaves the name empty, and "/a/b" keeps a
    // slash; both are refused just below.
    d->base = url.path().mid(1);
    if (d->servidor.isEmpty() || d->base.isEmpty() || d->base.contains(u'/')) {
        *error = QStringLiteral("la dirección debe nombrar el servidor y la base; la forma es %1.")
                     .arg(forma);
        return false;
    }
    return true;
}

bool conectarPostgres(QSqlDatabase& bd, const DireccionPostgres& d, QString* error) {
    bd.setHostName(d.servidor);
    bd.setPort(d.puerto);
    bd.setDatabaseName(d.base);
    bd.setUserName(d.usuario);
    // A server that does not answer must not hold the program for minutes.
    bd.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=TelpaVidu"));
    if (bd.open())
        return true;
    *error = causaPostgres(bd.lastError().databaseText().isEmpty() ? bd.lastError().text()
                                                                   : bd.lastError().databaseText());
    return false;
}

QString causaPostgres(const QString& texto) {
    // Order matters: the role test runs before the database test, because both messages say "does
    // not exist".
    if (contiene(texto, "Is the server running") || contiene(texto, "Connection refused"))
        return QStringLiteral(
            "el servidor no responde en esa dirección y puerto (¿está en marcha?).");
    if (contiene(texto, "could not translate host name"))
        return QStringLiteral("no se encuentra un servidor con ese nombre.");
    if (contiene(texto, "timeout expired") || contiene(texto, "timed out"))
        return QStringLiteral("el servidor no contestó a tiempo.");
    if (contiene(texto, "No route to host") || contiene(texto, "Network is unreachable"))
        return QStringLiteral("no se llega al servidor por la red.");
    if (contiene(texto, "no password supplied"))
        return QStringLiteral("el servidor pide una contraseña y no hay ninguna en la variable"
                              " PGPASSWORD ni en el archivo ~/.pgpass.");
    if (contiene(texto, "password authentication failed") ||
        (contiene(texto, "role") && contiene(texto, "does not exist")))
        return QStringLiteral("el servidor rechazó el usuario o la contraseña.");
    if (contiene(texto, "no pg_hba.conf entry"))
        return QStringLiteral("el servidor no admite conexiones de este equipo o usuario.");
    if (contiene(texto, "database") && contiene(texto, "does not exist"))
        return QStringLiteral("la base de datos no existe en el servidor.");
    if (contiene(texto, "permission denied for database"))
        return QStringLiteral("el usuario no tiene permiso para usar esa base de datos.");
    if (contiene(texto, "too many connections") || contiene(texto, "remaining connection slots"))
        return QStringLiteral("el servidor no admite más conexiones por ahora.");
    if (conexionPerdida(texto))
        return QStringLiteral("se perdió la conexión con el servidor.");
    // Unknown text keeps its first line: "FATAL: x\nDETAIL: y" gives "FATAL: x". Empty text gives
    // the fixed "no dio el motivo" reason.
    const QString linea = texto.section(QLatin1Char('\n'), 0, 0).trimmed();
    return linea.isEmpty() ? QStringLiteral("el servidor no dio el motivo.") : linea;
}

// Any one of these driver phrases counts as a lost connection. Inside causaPostgres this test runs
// only after every more specific cause has failed to match.
bool conexionPerdida(const QString& texto) {
    return contiene(texto, "server closed the connection") ||
           contiene(texto, "terminating connection") ||
           contiene(texto, "no connection to the server") ||
           contiene(texto, "connection to server was lost") || contiene(texto, "SSL SYSCALL") ||
           contiene(texto, "could not send data to server") ||
           contiene(texto, "could not receive data from server") ||
           contiene(texto, "connection not open");
}

} // namespace db
