#pragma once

#include <QString>

#include <optional>

// Number texts as the user sees them: decimal comma, a point between groups of three digits.
// Display patterns round halves away from zero on the value as it reads in decimal (15
// significant digits), so 0.15 shows as 0,2 and not as the binary tail would have it.
// A value that is not finite has no text: every writer below returns an empty string for it.
namespace fields {

enum class Patron {
    UnDecimal,       // "#,##0.0": 0 -> "0,0", 1234.5 -> "1.234,5", 12.57 -> "12,6"
    DecimalOpcional, // "#,##0.#": 12 -> "12," (the comma stays), 12.5 -> "12,5"
    Entero,          // "#,##0":   1234 -> "1.234", 2.5 -> "3"
};

QString formatear(double valor, Patron patron);

// "#,##0.0", the pattern of decimal fields.
inline QString textoUnDecimal(double valor) {
    return formatear(valor, Patron::UnDecimal);
}
// "#,##0": whole number, grouped (integer fields, budgets and costs on display).
inline QString textoAgrupado(double valor) {
    return formatear(valor, Patron::Entero);
}

// Plain number: decimal comma, no grouping, as few digits as needed (12 -> "12", 1.5 -> "1,5",
// 1234.25 -> "1234,25"); at most 15 significant digits.
QString textoPlano(double valor);
// The same for a value held as single: at most 7 significant digits, so 0.7f gives "0,7".
QString textoPlanoSimple(float valor);

// Reads a number text: points are ignored, the comma is the decimal separator, blanks around
// it are allowed, and so is a leading minus. Empty, a lone comma, letters or anything else that
// is not such a number gives no value.
std::optional<double> leerNumeroTexto(const QString& texto);
// As above, 0 when the text cannot be read.
double leerNumero(const QString& texto);

// Reading of a numeric entry field: digits only, so a sign makes the text unreadable (0). A
// length or a count pasted with a minus must not slip past the zero checks as a negative.
double leerCampo(const QString& texto);

} // namespace fields
