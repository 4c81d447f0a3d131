#pragma once

#include "fields/TextoNumero.h"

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

// The three kinds of numeric field: what their text may hold (the same rule as a file column
// of that kind) and what the point key means there.
struct TipoNumerico {
    ReglaNumero regla;
    // The point key writes the decimal comma, as on a numeric keypad; otherwise the point is the
    // thousands separator it is in writing (150.000).
    bool puntoEsComa = false;
};
inline constexpr TipoNumerico kCampoEntero{kConteo, false};
inline constexpr TipoNumerico kCampoMedida{kMedida, true};
inline constexpr TipoNumerico kCampoMonto{kMonto, false};

// The display pattern of a field kind: "0", "0,0" or "0,00", grouped by thousands.
QString textoCampo(double valor, const TipoNumerico& tipo);

// What the user has typed in a row at the end of the integer part since a thousands point:
// the digits of the group after it, or -1 while no such point was typed. It lets the field
// check the groups of three as a file is checked, although the field groups the digits itself.
struct Tecleo {
    int grupo = -1;
    // True while a thousands point waits for its three digits.
    bool grupoAbierto() const { return grupo >= 0 && grupo < 3; }
};

// Key filters. `KeyAscii` is the character about to be typed; a filter that sets it to 0 cancels
// it, so nothing is inserted. Each returns true when the focus should move on to the next
// control (Enter acts as Tab).

// A character typed into a numeric field. Control codes pass unchanged (Backspace, the
// shortcuts; the field handles them and FormatearNumero follows). Every printable character is
// handled here and cancelled for the field: a digit is written into `campo`, formatted, with the
// caret where typing goes on (in the decimals a digit replaces the one after the caret); the
// comma (and the point where it writes the comma) selects the decimals and sets the window's
// decimal-entry flag; the point of a thousands field is accepted where a thousands separator
// can stand. A key that would make a text the field's rule refuses changes nothing and sets
// `motivo` to why, e.g. "Este campo admite un decimal".
bool TeclaNumero(char16_t& KeyAscii, EstadoCampo& campo, const TipoNumerico& tipo, Tecleo& tecleo,
                 bool& entradaDecimal, QString* motivo);
// Free-text and list fields: only Enter as Tab. Every value is bound as a statement parameter,
// so an apostrophe is typed and stored as it is.
bool SaltarConEnter(char16_t KeyAscii);

// After a change of a numeric field's text that TeclaNumero did not make (Backspace, Delete,
// cut, paste, a text written by the program while the field has the focus): the text in its
// pattern, the caret kept among the same digits. What only deletes from the text before
// (`anterior`) is read with the field's own grouping points; a deleted comma puts the text back
// and steps over it. Anything else (a paste) is read as a file cell is, by the field's rule;
// when the rule refuses it the text before comes back, `motivo` says why and the result is
// false. An empty text reads as 0.
bool FormatearNumero(EstadoCampo& campo, const EstadoCampo& anterior, const TipoNumerico& tipo,
                     QString* motivo);

// Selects the whole text.
void SeleccionarTexto(EstadoCampo& campo);

} // namespace fields
