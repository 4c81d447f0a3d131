#pragma once

#include <QString>

// Keyboard and formatting behaviour of the entry fields, on a plain description of a field so
// that it runs without a screen; src/fields/gui/Campos.h binds it to line edits.
namespace fields {

// Text, caret and selection of a text field. The caret counts from 0 (before the first
// character); the selection runs `seleccion` characters from the caret.
struct EstadoCampo {
    QString texto;
    int cursor = 0;
    int seleccion = 0;

    bool operator==(const EstadoCampo&) const = default;
};

inline constexpr char16_t kTeclaEnter = 13;

// Key filters. `KeyAscii` is the character about to be typed; a filter that sets it to 0 cancels
// it, so nothing is inserted. Each returns true when the focus should move on to the next
// control (Enter acts as Tab).

// Decimal field: digits and control codes pass; the comma or the point selects the decimal
// digit and sets the window's decimal-entry flag; every other sign is cancelled.
bool BloquearTeclas(char16_t& KeyAscii, EstadoCampo& campo, bool& entradaDecimal);
// Integer field: digits and control codes pass; every other sign is cancelled.
bool BloquearTeclasEntero(char16_t& KeyAscii);
// Free-text and list fields: only Enter as Tab. Every value is bound as a statement parameter,
// so an apostrophe is typed and stored as it is.
bool SaltarConEnter(char16_t KeyAscii);

// Formatters, run after every change of the focused field's text. The decimal one keeps exactly
// one decimal digit; while the flag is clear the caret stays before the comma, and once the
// comma has been pressed the decimal digit stays selected so the next digit replaces it.
void FormatearDecimal(EstadoCampo& campo, bool entradaDecimal);
void FormatearEntero(EstadoCampo& campo);
// Selects the whole text.
void SeleccionarTexto(EstadoCampo& campo);

} // namespace fields
