#include "survey/Correccion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace survey {

namespace {

QString motivo(const QSqlError& e) {
    const QString texto = e.text().trimmed();
    return texto.isEmpty() ? QStringLiteral("error desconocido de la base de datos") : texto;
}

} // namespace

static QString yaNoExiste(qint64 idProyecto) {
    return QStringLiteral("El proyecto N° %1 ya no existe.").arg(idProyecto);
}

QString eliminarProyecto(qint64 idProyecto, QSqlDatabase bd) {
    const auto fallo = [idProyecto](const QString& porque) {
        return QStringLiteral("No se eliminó el proyecto N° %1; la base de datos quedó como "
                              "estaba: %2")
            .arg(idProyecto)
            .arg(porque);
    };
    if (!bd.isOpen())
        return fallo(QStringLiteral("no hay conexión abierta con la base de datos de casos."));
    if (!bd.transaction())
        return fallo(motivo(bd.lastError()));
    QString error;
    {
        QSqlQuery q(bd);
        // The survey row last: the other two hang on it.
        for (const char* tabla : {"ResultProcesam", "InformacionProcesada", "InformacionTerreno"}) {
            if (!q.prepare(QStringLiteral("DELETE FROM %1 WHERE idProyecto = ?")
                               .arg(QLatin1String(tabla)))) {
                error = fallo(motivo(q.lastError()));
                break;
            }
            q.addBindValue(idProyecto);
            if (!q.exec()) {
                error = fallo(motivo(q.lastError()));
                break;
            }
        }
        if (error.isEmpty() && q.numRowsAffected() == 0)
            error = yaNoExiste(idProyecto);
    }
    if (error.isEmpty() && bd.commit())
        return {};
    if (error.isEmpty())
        error = fallo(motivo(bd.lastError()));
    bd.rollback();
    return error;
}

} // namespace survey
