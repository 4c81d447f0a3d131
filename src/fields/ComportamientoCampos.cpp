#include "fields/ComportamientoCampos.h"

#include "fields/TextoNumero.h"

#include <algorithm>

namespace fields {

namespace {

constexpr char16_t kComa = 44;
constexpr char16_t kPunto = 46;

bool esDigito(char16_t c) {
    return c >= 48 && c <= 57;
}

// Setting the caret clears the selection; a position below 0 cannot be set and is skipped.
void fijarCursor(EstadoCampo& campo, qsizetype posicion) {
    if (posicion < 0)
        return;
    campo.cursor = int(std::min(posicion, campo.texto.size()));
    campo.seleccion = 0;
}

void fijarSeleccion(EstadoCampo& campo, qsizetype largo) {
    campo.seleccion = int(std::clamp<qsizetype>(largo, 0, campo.texto.size() - campo.cursor));
}

} // namespace

bool SaltarConEnter(char16_t KeyAscii) {
    return KeyAscii == kTeclaEnter;
}

bool BloquearTeclas(char16_t& KeyAscii, EstadoCampo& campo, bool& entradaDecimal) {
    if (KeyAscii >= 32) {
        if (KeyAscii == kComa || KeyAscii == kPunto) {
            KeyAscii = 0;
            entradaDecimal = true;
            fijarCursor(campo, campo.texto.size() - 1);
            fijarSeleccion(campo, 1);
        } else if (!esDigito(KeyAscii)) {
            KeyAscii = 0;
        }
    }
    return SaltarConEnter(KeyAscii);
}

bool BloquearTeclasEntero(char16_t& KeyAscii) {
    if (KeyAscii >= 32 && !esDigito(KeyAscii))
        KeyAscii = 0;
    return SaltarConEnter(KeyAscii);
}

void FormatearDecimal(EstadoCampo& campo, bool entradaDecimal) {
    // The number is read once, from the text as the user left it.
    const double v = leerCampo(campo.texto);
    const QLatin1Char coma(',');
    const QLatin1String comaCero(",0");
    if (!campo.texto.contains(coma)) {
        campo.texto = textoUnDecimal(v);
        fijarCursor(campo, campo.texto.size() - 2);
    }
    if (!campo.texto.contains(coma))
        return;
    if (entradaDecimal && campo.texto.contains(comaCero)) {
        campo.texto = textoUnDecimal(v);
        fijarCursor(campo, campo.texto.size() - 1);
        fijarSeleccion(campo, 1);
    } else if (!entradaDecimal && campo.texto.contains(comaCero)) {
        campo.texto = textoUnDecimal(v);
        fijarCursor(campo, campo.texto.size() - 2);
    } else {
        campo.texto = formatear(v, Patron::DecimalOpcional);
        fijarCursor(campo, campo.texto.size() - 1);
        fijarSeleccion(campo, 1);
    }
}

void FormatearEntero(EstadoCampo& campo) {
    campo.texto = textoAgrupado(leerCampo(campo.texto));
    fijarCursor(campo, campo.texto.size());
}

void SeleccionarTexto(EstadoCampo& campo) {
    fijarCursor(campo, 0);
    fijarSeleccion(campo, campo.texto.size());
}

} // namespace fields
