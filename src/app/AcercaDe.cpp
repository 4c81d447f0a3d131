/*
 * Builds the text lines of the About information: the program's name and version, its description
 * and the Qt version, plus a note on Windows builds. The overload taking a database also appends
 * the database engine's version to the Qt line, then adds a blank line, the database's location,
 * the schema version and the origin of the indicator table.
 */
#include "app/AcercaDe.h"

#include "db/Consulta.h"
#include "db/Migraciones.h"
#include "db/Postgres.h"
#include "evaluation/TablaIndicadores.h"

#include <QDir>
#include <QtGlobal>

namespace app {

QString version() {
    return QStringLiteral(TELPA_VERSION);
}

namespace {

QStringList lineasPrograma() {
    return {QStringLiteral("TelpaVidu %1").arg(version()),
            QStringLiteral("Aplicación simplificada de la metodología TELPA de conservación de "
                           "pavimentos urbanos."),
            QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()))};
}

// What this build cannot do that the Debian one does.
QStringList lineasSistema() {
#ifdef Q_OS_WIN
    return {QStringLiteral("Versión para Windows: abre solo archivos SQLite (no incluye el "
                           "controlador de PostgreSQL para una base compartida en un servidor).")};
#else
    return {};
#endif
}

} // namespace

QStringList lineasAcercaDe() {
    return lineasPrograma() + lineasSistema();
}

QStringList lineasAcercaDe(const QSqlDatabase& bd) {
    QStringList l = lineasPrograma();
    QString error;
    // A negative result is shown as an unknown schema version; the error text is not used.
    const int esquema = db::leerVersion(bd, &error);
    // l.last() is the Qt line, since lineasPrograma ends with it, so the engine version goes
    // beside the Qt version.
    l.last() += QStringLiteral(", %1").arg(db::versionMotor(bd));
    l << lineasSistema();
    // For PostgreSQL the location is described from the connection's user, host, port and name;
    // any other engine shows the file path with native separators.
    l << QString()
      << QStringLiteral("Base de datos: %1")
             .arg(db::motor(bd) == db::Motor::PostgreSQL
                      ? db::DireccionPostgres{bd.userName(), bd.hostName(), bd.port(),
                                              bd.databaseName()}
                            .descripcion()
                      : QDir::toNativeSeparators(bd.databaseName()))
      << QStringLiteral("Versión del esquema: %1")
             .arg(esquema < 0 ? QStringLiteral("desconocida") : QString::number(esquema))
      << evaluation::textoOrigenIndicadores(bd);
    return l;
}

} // namespace app
