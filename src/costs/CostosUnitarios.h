#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

// Unit-cost sets: the one reader and the one writer of the table CostosUnitarios.
namespace costs {

// The scope a set is stored for; the national set "00000" applies wherever no other does.
enum class Nivel { Regional, Provincial, Comunal, Nacional };
inline const QString kClaveNacional = QStringLiteral("00000");

// The seven costs in the order of the editor's fields and of the replace confirmation.
enum Accion { SellJuGr, ReemParLos, RehabHCV, SellAsf, Recapado, Bacheo, RehabAsf };
inline constexpr int kAcciones = 7;

using Costos = std::array<double, kAcciones>;
// A stored set; a column without value is an invalid QVariant.
using CostosGuardados = std::array<QVariant, kAcciones>;

// The CostosUnitarios column of an action's cost.
QString columna(Accion accion);

// "Regional", "Provincial", "Comunal" or "Nacional".
QString titulo(Nivel nivel);
// "regionales", "provinciales", "comunales" or "nacionales", as a sentence says the costs.
QString adjetivo(Nivel nivel);

// Unit-cost key of the named region, province or commune ("00000" for the nation, whatever
// the name); empty when the name is unknown.
QString clave(Nivel nivel, const QString& nombre, const QSqlDatabase& bd);

struct Conjunto {
    QString clave; // as stored
    CostosGuardados costos;
};

struct LecturaCostos {
    QList<Conjunto> conjuntos; // in the order the database gives them
    QString error;             // Spanish reason; empty when the table was read
    bool ok() const { return error.isEmpty(); }
};

// The sets stored under any of `claves`, matched without regard to case.
LecturaCostos leerConjuntos(const QStringList& claves, const QSqlDatabase& bd);

// Every stored set, for a run that resolves many communes' costs with one reading.
LecturaCostos leerTodos(const QSqlDatabase& bd);

// The set stored under a key, if any; with several, the first the database gives.
std::optional<CostosGuardados> leer(const QString& clave, const QSqlDatabase& bd,
                                    QString* error = nullptr);

// The set in force for a scope: its own, else that of the province, the region and the nation
// above it, as the evaluation looks for a commune's costs.
struct EnVigor {
    std::optional<CostosGuardados> costos; // none when not even the national set is stored
    Nivel origen = Nivel::Nacional;        // the scope whose set it is
    QString clave;                         // and its key
    QString error;                         // Spanish reason; empty when the table was read
    bool ok() const { return error.isEmpty(); }
};
EnVigor enVigor(Nivel nivel, const QString& clave, const QSqlDatabase& bd);

// Replaces every set of the key by this one, in one transaction.
bool reemplazar(const QString& clave, const Costos& costos, const QSqlDatabase& bd, QString* error);

// The nine-line replace confirmation, its lines joined by a carriage return.
QString confirmacionReemplazo(Nivel nivel, const CostosGuardados& guardados);

} // namespace costs
