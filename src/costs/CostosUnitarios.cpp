#include "costs/CostosUnitarios.h"

#include "app/Module1.h"
#include "fields/TextoNumero.h"

#include <QSqlError>
#include <QSqlQuery>

namespace costs {

QString titulo(Nivel nivel) {
    switch (nivel) {
    case Nivel::Regional:
        return QStringLiteral("Regional");
    case Nivel::Provincial:
        return QStringLiteral("Provincial");
    case Nivel::Comunal:
        break;
    }
    return QStringLiteral("Comunal");
}

QString clave(Nivel nivel, const QString& nombre) {
    QString sentencia;
    switch (nivel) {
    case Nivel::Regional:
        sentencia = QStringLiteral("SELECT Codigo FROM Regiones WHERE NombreRegion = ?");
        break;
    case Nivel::Provincial:
        sentencia = QStringLiteral("SELECT Codigo FROM Provincias WHERE NombreProvincia = ?");
        break;
    case Nivel::Comunal:
        sentencia = QStringLiteral("SELECT idOficial FROM Comunas WHERE NombreComuna = ?");
        break;
    }
    QSqlQuery q(Module1::conexion());
    q.setForwardOnly(true);
    q.prepare(sentencia);
    q.addBindValue(nombre);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return {};
}

std::optional<CostosGuardados> leer(const QString& clave, QString* error) {
    QSqlQuery q(Module1::conexion());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT SellJuGr, ReemParLos, RehabHCV, SellAsf, Recapado, Bacheo,"
                             " RehabAsf FROM CostosUnitarios WHERE idCodigoLocal = ?"));
    q.addBindValue(clave);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    CostosGuardados r;
    for (int i = 0; i < kAcciones; ++i)
        r[i] = q.isNull(i) ? QVariant() : q.value(i);
    return r;
}

bool reemplazar(const QString& clave, const Costos& costos, QString* error) {
    QSqlDatabase bd = Module1::conexion();
    if (!bd.transaction()) {
        *error = bd.lastError().text();
        return false;
    }
    QSqlQuery borrar(bd);
    borrar.prepare(QStringLiteral("DELETE FROM CostosUnitarios WHERE idCodigoLocal = ?"));
    borrar.addBindValue(clave);
    QSqlQuery agregar(bd);
    agregar.prepare(QStringLiteral("INSERT INTO CostosUnitarios (idCodigoLocal, SellAsf, Bacheo,"
                                   " Recapado, RehabAsf, SellJuGr, ReemParLos, RehabHCV)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant& v :
         {QVariant(clave), QVariant(costos[SellAsf]), QVariant(costos[Bacheo]),
          QVariant(costos[Recapado]), QVariant(costos[RehabAsf]), QVariant(costos[SellJuGr]),
          QVariant(costos[ReemParLos]), QVariant(costos[RehabHCV])})
        agregar.addBindValue(v);
    if (borrar.exec() && agregar.exec() && bd.commit())
        return true;
    *error = borrar.lastError().isValid()    ? borrar.lastError().text()
             : agregar.lastError().isValid() ? agregar.lastError().text()
                                             : bd.lastError().text();
    bd.rollback();
    return false;
}

QString confirmacionReemplazo(Nivel nivel, const CostosGuardados& g) {
    const auto valor = [&](Accion a) {
        return g[a].isValid() ? fields::textoPlano(g[a].toDouble()) : QString();
    };
    const QStringList lineas{QStringLiteral("Existe registro ") + titulo(nivel) +
                                 QStringLiteral(": "),
                             QStringLiteral("Sello juntas y grietas (UF/ml)= ") + valor(SellJuGr),
                             QStringLiteral("Reeplazo de losas (UF/m2)= ") + valor(ReemParLos),
                             QStringLiteral("Repavimentación HCV (UF/m2)= ") + valor(RehabHCV),
                             QStringLiteral("Sello superficial Asf (UF/m2)= ") + valor(SellAsf),
                             QStringLiteral("Recapado asfáltico (UF/m2)= ") + valor(Recapado),
                             QStringLiteral("Bacheo profundo (UF/m2)= ") + valor(Bacheo),
                             QStringLiteral("Repavimentacón Asf (UF/m2)= ") + valor(RehabAsf),
                             QStringLiteral("¿Desea reemplazar valores?")};
    // Carriage returns alone, as every multi-line message of the system.
    return lineas.join(QChar(13));
}

} // namespace costs
