/*
 * Answers the territorial lookups with parameterised queries on the case database, tying the
 * levels together by code prefixes: a region by its first two digits, a province by three, a
 * commune by its five-digit idOficial. Results come back as plain strings or lists. A query that
 * fails reads the same as one that finds no rows.
 */
#include "scope/Territorio.h"

#include "db/Consulta.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace scope {

namespace {

// Collects the first column of every row as text; when the query fails the list is simply empty
// and no error is passed up.
QStringList columna(const QString& sentencia, const QVariantList& valores, const QSqlDatabase& bd) {
    db::Consulta q(bd, sentencia);
    QStringList r;
    if (q.ejecutar(valores))
        while (q.siguiente())
            r << q.valor(0).toString();
    return r;
}

// The first row's value, or an empty string when there is no row or the query failed.
QString primero(const QString& sentencia, const QString& valor, const QSqlDatabase& bd) {
    const QStringList r = columna(sentencia, {valor}, bd);
    return r.isEmpty() ? QString() : r.first();
}

} // namespace

QStringList regiones(const QSqlDatabase& bd) {
    return columna(QStringLiteral("SELECT NombreRegion FROM Regiones ORDER BY Ordenador"), {}, bd);
}

QString codigoRegion(const QString& nombreRegion, const QSqlDatabase& bd) {
    return primero(QStringLiteral("SELECT Codigo FROM Regiones WHERE NombreRegion = ?"),
                   nombreRegion, bd);
}

QStringList provincias(const QString& codigoRegion, const QSqlDatabase& bd) {
    // Only the first two characters of the region code count: it returns provinces whose
    // idProvincia starts with them, in idProvincia order.
    return columna(QStringLiteral("SELECT NombreProvincia FROM Provincias"
                                  " WHERE substr(idProvincia, 1, 2) = ? ORDER BY idProvincia"),
                   {codigoRegion.left(2)}, bd);
}

QString codigoProvincia(const QString& nombreProvincia, const QSqlDatabase& bd) {
    return primero(QStringLiteral("SELECT idProvincia FROM Provincias WHERE NombreProvincia = ?"),
                   nombreProvincia, bd);
}

QString claveCostosProvincia(const QString& nombreProvincia, const QSqlDatabase& bd) {
    return primero(QStringLiteral("SELECT Codigo FROM Provincias WHERE NombreProvincia = ?"),
                   nombreProvincia, bd);
}

QStringList comunas(const QString& codigoProvincia, const QSqlDatabase& bd) {
    // The province code must equal the three-character prefix of idOficial; the query sets no
    // order, so the names are sorted in Spanish order afterwards.
    QStringList r = columna(QStringLiteral("SELECT NombreComuna FROM Comunas"
                                           " WHERE substr(idOficial, 1, 3) = ?"),
                            {codigoProvincia}, bd);
    ordenarEspanol(r);
    return r;
}

QString codigoComuna(const QString& nombreComuna, const QSqlDatabase& bd) {
    return primero(QStringLiteral("SELECT idOficial FROM Comunas WHERE NombreComuna = ?"),
                   nombreComuna, bd);
}

QStringList codigosComunas(const QSqlDatabase& bd) {
    return columna(QStringLiteral("SELECT idOficial FROM Comunas"), {}, bd);
}

// The code's prefixes give the other levels: for "13101", the province whose idProvincia is "131"
// and the region whose Codigo starts with "13". If any of the three names is missing the result is
// none, so a partial scope is never returned.
std::optional<Ambito> ambitoDeComuna(const QString& codigoComuna, const QSqlDatabase& bd) {
    Ambito a;
    a.comuna = primero(QStringLiteral("SELECT NombreComuna FROM Comunas WHERE idOficial = ?"),
                       codigoComuna, bd);
    a.provincia =
        primero(QStringLiteral("SELECT NombreProvincia FROM Provincias WHERE idProvincia = ?"),
                codigoComuna.left(3), bd);
    a.region =
        primero(QStringLiteral("SELECT NombreRegion FROM Regiones WHERE substr(Codigo, 1, 2) = ?"),
                codigoComuna.left(2), bd);
    if (a.comuna.isEmpty() || a.provincia.isEmpty() || a.region.isEmpty())
        return std::nullopt;
    return a;
}

void ordenarEspanol(QStringList& nombres) {
    // The collator is built once, on first use; stable_sort keeps names that the collator finds
    // equal in the order the query returned them.
    static const QCollator cotejo(QLocale(QLocale::Spanish, QLocale::Chile));
    std::stable_sort(nombres.begin(), nombres.end(),
                     [](const QString& a, const QString& b) { return cotejo.compare(a, b) < 0; });
}

} // namespace scope
