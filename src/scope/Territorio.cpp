#include "scope/Territorio.h"

#include "app/Module1.h"

#include <QCollator>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>

namespace scope {

namespace {

QStringList columna(const QString& sentencia, const QVariantList& valores = {}) {
    QSqlQuery q(Module1::conexion());
    q.setForwardOnly(true);
    q.prepare(sentencia);
    for (qsizetype i = 0; i < valores.size(); ++i)
        q.bindValue(int(i), valores.at(i));
    QStringList r;
    if (q.exec())
        while (q.next())
            r << q.value(0).toString();
    return r;
}

QString primero(const QString& sentencia, const QString& valor) {
    const QStringList r = columna(sentencia, {valor});
    return r.isEmpty() ? QString() : r.first();
}

} // namespace

QStringList regiones() {
    return columna(QStringLiteral("SELECT NombreRegion FROM Regiones ORDER BY Ordenador"));
}

QString codigoRegion(const QString& nombreRegion) {
    return primero(QStringLiteral("SELECT Codigo FROM Regiones WHERE NombreRegion = ?"),
                   nombreRegion);
}

QStringList provincias(const QString& codigoRegion) {
    return columna(QStringLiteral("SELECT NombreProvincia FROM Provincias"
                                  " WHERE substr(idProvincia, 1, 2) = ? ORDER BY rowid"),
                   {codigoRegion.left(2)});
}

QString codigoProvincia(const QString& nombreProvincia) {
    return primero(QStringLiteral("SELECT idProvincia FROM Provincias WHERE NombreProvincia = ?"),
                   nombreProvincia);
}

QString claveCostosProvincia(const QString& nombreProvincia) {
    return primero(QStringLiteral("SELECT Codigo FROM Provincias WHERE NombreProvincia = ?"),
                   nombreProvincia);
}

QStringList comunas(const QString& codigoProvincia) {
    QStringList r = columna(QStringLiteral("SELECT NombreComuna FROM Comunas"
                                           " WHERE substr(idOficial, 1, 3) = ?"),
                            {codigoProvincia});
    ordenarEspanol(r);
    return r;
}

QString codigoComuna(const QString& nombreComuna) {
    return primero(QStringLiteral("SELECT idOficial FROM Comunas WHERE NombreComuna = ?"),
                   nombreComuna);
}

QStringList codigosComunas() {
    return columna(QStringLiteral("SELECT idOficial FROM Comunas"));
}

void ordenarEspanol(QStringList& nombres) {
    static const QCollator cotejo(QLocale(QLocale::Spanish, QLocale::Chile));
    std::stable_sort(nombres.begin(), nombres.end(),
                     [](const QString& a, const QString& b) { return cotejo.compare(a, b) < 0; });
}

} // namespace scope
