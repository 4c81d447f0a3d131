#include "fields/ComportamientoCampos.h"

#include <algorithm>

namespace fields {

namespace {

constexpr char16_t kComa = 44;
constexpr char16_t kPunto = 46;
constexpr char16_t kMenos = 45;

bool esDigito(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Where the caret stands, counted in digits so that it survives the regrouping: in the integer
// part, how many digits lie to its right; in the decimals, how many lie to its left.
struct Posicion {
    bool enDecimales = false;
    int cifras = 0;
};

Posicion posicion(const QString& texto, qsizetype cursor) {
    const qsizetype coma = texto.indexOf(QLatin1Char(','));
    Posicion p;
    if (coma >= 0 && cursor > coma) {
        p.enDecimales = true;
        for (qsizetype i = coma + 1; i < cursor && i < texto.size(); ++i)
            p.cifras += esDigito(texto[i]) ? 1 : 0;
        return p;
    }
    const qsizetype fin = coma < 0 ? texto.size() : coma;
    for (qsizetype i = std::max<qsizetype>(cursor, 0); i < fin; ++i)
        p.cifras += esDigito(texto[i]) ? 1 : 0;
    return p;
}

// The caret of a formatted text for a position. In the integer part it goes before the digit
// that leaves `cifras` digits to its right, and before a group point rather than after it, so
// that Backspace always takes a digit.
int colocar(const QString& texto, Posicion p) {
    const qsizetype coma = texto.indexOf(QLatin1Char(','));
    if (p.enDecimales && coma >= 0)
        return int(std::min(coma + 1 + p.cifras, texto.size()));
    qsizetype i = coma < 0 ? texto.size() : coma;
    for (int vistas = 0; i > 0 && vistas < p.cifras;)
        vistas += esDigito(texto[--i]) ? 1 : 0;
    while (i > 0 && texto[i - 1] == QLatin1Char('.'))
        --i;
    return int(i);
}

// The text the field reads as its own: its group points only mark thousands, wherever the
// editing has left them.
LecturaNumero leerPropio(const QString& texto, const TipoNumerico& tipo) {
    return leer(QString(texto).remove(QLatin1Char('.')), tipo.regla);
}

void escribirValor(EstadoCampo& campo, double valor, const TipoNumerico& tipo, Posicion p) {
    campo.texto = textoCampo(valor, tipo);
    campo.cursor = colocar(campo.texto, p);
    campo.seleccion = 0;
}

int cifrasEnteras(const QString& texto) {
    const qsizetype coma = texto.indexOf(QLatin1Char(','));
    int n = 0;
    bool significativa = false;
    for (qsizetype i = 0; i < (coma < 0 ? texto.size() : coma); ++i) {
        if (!esDigito(texto[i]))
            continue;
        significativa = significativa || texto[i] != QLatin1Char('0');
        n += significativa ? 1 : 0;
    }
    return n;
}

bool rechazar(char16_t& KeyAscii, QString* motivo, FallaNumero falla, const TipoNumerico& tipo) {
    KeyAscii = 0;
    if (motivo)
        *motivo = motivoCampo(falla, tipo.regla);
    return false;
}

// A digit typed at the caret.
bool cifra(char16_t& KeyAscii, EstadoCampo& campo, const TipoNumerico& tipo, Tecleo& tecleo,
           QString* motivo) {
    const QChar c(KeyAscii);
    KeyAscii = 0;
    QString nuevo = campo.texto;
    const qsizetype coma = nuevo.indexOf(QLatin1Char(','));
    Posicion p;
    if (tipo.regla.decimales > 0 && coma >= 0 && campo.cursor > coma) {
        // In the decimals a digit takes the place of the one after the caret; past the last
        // decimal the field has no room for it.
        if (campo.seleccion > 0)
            nuevo.replace(campo.cursor, campo.seleccion, c);
        else if (campo.cursor < nuevo.size())
            nuevo[campo.cursor] = c;
        else
            return rechazar(KeyAscii, motivo, FallaNumero::Decimales, tipo);
        p = {true, int(campo.cursor - coma)};
    } else {
        nuevo.replace(campo.cursor, campo.seleccion, c);
        p = posicion(nuevo, campo.cursor + 1);
        if (campo.seleccion > 0 || p.enDecimales || p.cifras != 0)
            tecleo.grupo = -1;
        else if (tecleo.grupo >= 3)
            return rechazar(KeyAscii, motivo, FallaNumero::Miles, tipo);
    }
    const LecturaNumero l = leerPropio(nuevo, tipo);
    if (!l.valor)
        return rechazar(KeyAscii, motivo, l.falla, tipo);
    if (tecleo.grupo >= 0 && !p.enDecimales)
        ++tecleo.grupo;
    escribirValor(campo, *l.valor, tipo, p);
    return false;
}

// The comma, or the point where it writes the comma: on to the decimals, all selected.
bool coma(char16_t& KeyAscii, EstadoCampo& campo, const TipoNumerico& tipo, Tecleo& tecleo,
          bool& entradaDecimal, QString* motivo) {
    if (tipo.regla.decimales == 0)
        return rechazar(KeyAscii, motivo, FallaNumero::Decimales, tipo);
    if (tecleo.grupoAbierto())
        return rechazar(KeyAscii, motivo, FallaNumero::Miles, tipo);
    KeyAscii = 0;
    tecleo.grupo = -1;
    entradaDecimal = true;
    if (const qsizetype c = campo.texto.indexOf(QLatin1Char(',')); c >= 0) {
        campo.cursor = int(c + 1);
        campo.seleccion =
            int(std::min<qsizetype>(tipo.regla.decimales, campo.texto.size() - c - 1));
    }
    return false;
}

// The thousands point: it stands after the first one to three digits, or after three more.
// The field groups the digits itself, so an accepted point writes nothing.
bool puntoDeMiles(char16_t& KeyAscii, EstadoCampo& campo, const TipoNumerico& tipo, Tecleo& tecleo,
                  QString* motivo) {
    QString base = campo.texto;
    base.remove(campo.cursor, campo.seleccion);
    const Posicion p = posicion(base, campo.cursor);
    const int n = cifrasEnteras(base);
    if (p.enDecimales || p.cifras != 0 || n == 0)
        return rechazar(KeyAscii, motivo, FallaNumero::PuntoDecimal, tipo);
    if (tecleo.grupo < 0 ? n > 3 : tecleo.grupo != 3)
        return rechazar(KeyAscii, motivo,
                        tecleo.grupo < 0 ? FallaNumero::PuntoDecimal : FallaNumero::Miles, tipo);
    KeyAscii = 0;
    tecleo.grupo = 0;
    if (campo.seleccion > 0)
        if (const LecturaNumero l = leerPropio(base, tipo); l.valor)
            escribirValor(campo, *l.valor, tipo, p);
    return false;
}

} // namespace

QString textoCampo(double valor, const TipoNumerico& tipo) {
    switch (tipo.regla.decimales) {
    case 0:
        return formatear(valor, Patron::Entero);
    case 1:
        return formatear(valor, Patron::UnDecimal);
    default:
        return formatear(valor, Patron::DosDecimales);
    }
}

bool SaltarConEnter(char16_t KeyAscii) {
    return KeyAscii == kTeclaEnter;
}

bool TeclaNumero(char16_t& KeyAscii, EstadoCampo& campo, const TipoNumerico& tipo, Tecleo& tecleo,
                 bool& entradaDecimal, QString* motivo) {
    if (KeyAscii < 32)
        return SaltarConEnter(KeyAscii);
    if (esDigito(QChar(KeyAscii)))
        return cifra(KeyAscii, campo, tipo, tecleo, motivo);
    if (KeyAscii == kComa || (KeyAscii == kPunto && tipo.puntoEsComa))
        return coma(KeyAscii, campo, tipo, tecleo, entradaDecimal, motivo);
    if (KeyAscii == kPunto)
        return puntoDeMiles(KeyAscii, campo, tipo, tecleo, motivo);
    return rechazar(KeyAscii, motivo,
                    KeyAscii == kMenos ? FallaNumero::Negativo : FallaNumero::NoEsNumero, tipo);
}

bool FormatearNumero(EstadoCampo& campo, const EstadoCampo& anterior, const TipoNumerico& tipo,
                     QString* motivo) {
    EstadoCampo antes = anterior;
    if (antes.texto.isEmpty())
        escribirValor(antes, 0, tipo, {});
    const QString& t = campo.texto;
    if (t.trimmed().isEmpty()) {
        escribirValor(campo, 0, tipo, {});
        return true;
    }
    // The one run of characters the change replaced.
    const qsizetype corto = std::min(antes.texto.size(), t.size());
    qsizetype prefijo = 0;
    while (prefijo < corto && antes.texto[prefijo] == t[prefijo])
        ++prefijo;
    qsizetype sufijo = 0;
    while (sufijo < corto - prefijo &&
           antes.texto[antes.texto.size() - 1 - sufijo] == t[t.size() - 1 - sufijo])
        ++sufijo;
    const QString quitado = antes.texto.mid(prefijo, antes.texto.size() - prefijo - sufijo);
    const QString puesto = t.mid(prefijo, t.size() - prefijo - sufijo);

    EstadoCampo base = campo;
    if (puesto.isEmpty() && quitado == QLatin1String(",")) {
        // Deleting the comma would join the decimals to the integer part: step over it.
        campo = antes;
        campo.seleccion = 0;
        campo.cursor = int(antes.cursor > prefijo ? prefijo : prefijo + 1);
        return true;
    }
    if (puesto.isEmpty() && quitado == QLatin1String(".")) {
        // A group point alone means nothing: the digit beyond it goes instead.
        const bool atras = antes.cursor > prefijo;
        const qsizetype digito = atras ? prefijo - 1 : prefijo + 1;
        if (digito >= 0 && digito < antes.texto.size() && esDigito(antes.texto[digito])) {
            base.texto = antes.texto;
            base.texto.remove(digito, 1);
            base.cursor = int(atras ? digito : prefijo);
        }
    }
    // Only deleting, or only digits added, keeps the field's own grouping; anything else is a
    // text from outside, read as a file cell is.
    const bool propio = std::all_of(puesto.begin(), puesto.end(), esDigito);
    const LecturaNumero l = propio ? leerPropio(base.texto, tipo) : leer(base.texto, tipo.regla);
    if (!l.valor) {
        campo = antes;
        if (motivo)
            *motivo = motivoCampo(l.falla, tipo.regla);
        return false;
    }
    Posicion p = posicion(base.texto, base.cursor);
    if (p.enDecimales)
        p.cifras = std::min(p.cifras, std::max(tipo.regla.decimales, 0));
    escribirValor(campo, *l.valor, tipo, p);
    return true;
}

void SeleccionarTexto(EstadoCampo& campo) {
    campo.cursor = 0;
    campo.seleccion = int(campo.texto.size());
}

} // namespace fields
