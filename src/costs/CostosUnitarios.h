#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <optional>

// Unit-cost sets as the editor stores them in CostosUnitarios.
namespace costs {

enum class Nivel { Regional, Provincial, Comunal };

// The seven costs in the order of the editor's fields and of the replace confirmation.
enum Accion { SellJuGr, ReemParLos, RehabHCV, SellAsf, Recapado, Bacheo, RehabAsf };
inline constexpr int kAcciones = 7;

using Costos = std::array<double, kAcciones>;
// A stored set; a column without value is an invalid QVariant.
using CostosGuardados = std::array<QVariant, kAcciones>;

// "Regional", "Provincial" or "Comunal".
QString titulo(Nivel nivel);

// Unit-cost key of the named region, province or commune; empty when the name is unknown.
QString clave(Nivel nivel, const QString& nombre);

// The set stored under a key, if any.
std::optional<CostosGuardados> leer(const QString& clave, QString* error = nullptr);

// Replaces every set of the key by this one, in one transaction.
bool reemplazar(const QString& clave, const Costos& costos, QString* error);

// The nine-line replace confirmation, its lines joined by a carriage return.
QString confirmacionReemplazo(Nivel nivel, const CostosGuardados& guardados);

} // namespace costs
