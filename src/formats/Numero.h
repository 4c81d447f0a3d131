#pragma once

#include <QString>

#include <optional>

// Number texts as the user sees them: decimal comma, a point between groups of three digits.
// Display patterns round halves away from zero on the value as it reads in decimal (15
// significant digits), so 0.15 shows as 0,2 and not as the binary tail would have it.
// A value that is not finite has no text: every writer below returns an empty string for it.
namespace formatos {

enum class Patron {
    UnDecimal,       // "#,##0.0": 0 -> "0,0", 1234.5 -> "1.234,5", 12.57 -> "12,6"
    DecimalOpcional, // "#,##0.#": 12 -> "12," (the comma stays), 12.5 -> "12,5"
    Entero,          // "#,##0":   1234 -> "1.234", 2.5 -> "3"
    DosDecimales,    // "#,##0.00": 0.25 -> "0,25", 150000 -> "150.000,00"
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
// The value those texts read back as (leerNumeroTexto), without writing them: a save stores
// every index as the result panels show it. Nothing for a value that is not finite.
std::optional<double> valorPlano(double valor);
std::optional<double> valorPlanoSimple(float valor);

// What a number text may hold. One rule serves a form field and a file column of the same kind,
// so that a value the form refuses is refused in a file too, for the same reason.
struct ReglaNumero {
    int decimales = -1;     // decimal digits accepted at most; -1: any number of them
    bool negativos = true;  // a leading minus
    int cifrasEnteras = -1; // digits of the integer part at most; -1: any number of them
};

inline constexpr ReglaNumero kNumeroLibre{};
// Counts (vehicles, slabs, cracks): whole numbers.
inline constexpr ReglaNumero kConteo{0, false, 12};
// Lengths and widths in metres: one decimal.
inline constexpr ReglaNumero kMedida{1, false, 12};
// Unit costs and budgets in UF: two decimals.
inline constexpr ReglaNumero kMonto{2, false, 12};

enum class FallaNumero {
    Ninguna,
    Vacio,        // nothing but blanks
    NoEsNumero,   // letters, two commas, a lone comma...
    PuntoDecimal, // "12.5": a point where a decimal comma belongs
    Miles,        // "1.50" after a comma, "1.2345": points not between groups of three digits
    Negativo,     // a minus where the rule takes none
    Decimales,    // more decimal digits than the rule takes (any comma for a whole number)
    Cifras,       // more digits before the comma than the rule takes
};

struct LecturaNumero {
    std::optional<double> valor;
    FallaNumero falla = FallaNumero::Ninguna;
};

// The one reading of a number text, for fields and files alike: digits, optionally grouped by
// points in threes (150.000), then optionally a comma and decimals (0,25); blanks around it.
// A point is never a decimal separator; a text without digits before the comma (",5") reads
// as 0,5. "12," reads as 12.
LecturaNumero leer(const QString& texto, const ReglaNumero& regla);

// Why a field refuses a text or a key, as the field shows it beside itself:
// "Este campo admite un decimal".
QString motivoCampo(FallaNumero falla, const ReglaNumero& regla);

// Reads a number text by the free rule (any decimals, a leading minus). Empty, a lone comma,
// letters, a decimal point or misplaced thousands points give no value.
std::optional<double> leerNumeroTexto(const QString& texto);
// As above, 0 when the text cannot be read.
double leerNumero(const QString& texto);

// Reading of a numeric entry field: digits only, so a sign makes the text unreadable (0). A
// length or a count pasted with a minus must not slip past the zero checks as a negative.
double leerCampo(const QString& texto);

} // namespace formatos
