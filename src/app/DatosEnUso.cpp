/*
 * Builds the data-in-use lines from the open connection: file name, schema version, indicator
 * source, and Qt and engine versions.
 */
#include "app/DatosEnUso.h"

#include "db/Consulta.h"
#include "db/Migraciones.h"
#include "evaluation/TablaIndicadores.h"

#include <QDir>

namespace app {

QStringList lineasDatosEnUso(const QSqlDatabase& bd) {
    QString error;
    // A negative version means it could not be read; the line then says «desconocida», and the
    // text in `error` is not shown.
    const int version = db::leerVersion(bd, &error);
    return {QStringLiteral("Base de datos: %1").arg(QDir::toNativeSeparators(bd.databaseName())),
            QStringLiteral("Versión del esquema: %1")
                .arg(version < 0 ? QStringLiteral("desconocida") : QString::number(version)),
            evaluation::textoOrigenIndicadores(bd),
            QStringLiteral("Qt %1, %2").arg(QString::fromLatin1(qVersion()), db::versionMotor(bd))};
}

} // namespace app
