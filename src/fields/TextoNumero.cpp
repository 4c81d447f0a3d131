/*
 * Writes and reads numbers in the Spanish form, with points between thousands and a decimal comma.
 * Every writer starts from digitos, which takes the value's significant digits from
 * locale-independent scientific notation. formatear rounds on that digit string and groups it.
 * plano trims trailing zeros and does not group. leer takes a text apart into sign, integer part
 * and decimals, and checks them against a ReglaNumero in a fixed order, so each refusal names one
 * FallaNumero. motivoCampo turns that FallaNumero into the message a field shows.
 */
#include "fields/TextoNumero.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace fields {

namespace {

// |valor| as 15 significant decimal digits d1..d15 and the count of digits before the decimal
// point (value = 0.d1d2...d15 x 10^enteros). Zero gives all zeros and enteros = 1.
struct Digitos {
    QString cifras;
    int enteros = 1;
};

// Scientific notation with significativas-1 decimals gives exactly significativas digits, e.g.
// 1234.5 gives "1.23450000000000e+03", so cifras is "123450000000000" and enteros is 4.
Digitos digitos(double valor, int significativas) {
    Digitos d;
    const double a = std::fabs(valor);
    if (a == 0) {
        d.cifras = QString(significativas, QLatin1Char('0'));
        return d;
    }
    // Scientific notation is locale-independent here: "d.dddde+XX".
    const QString e = QString::number(a, 'e', significativas - 1);
    const qsizetype pos = e.indexOf(QLatin1Char('e'));
    d.cifras = e.left(pos).remove(QLatin1Char('.'));
    // The exponent counts digits after the first one, while enteros also counts the first digit,
    // hence the +1.
    d.enteros = e.mid(pos + 1).toInt() + 1;
    return d;
}

// Adds one unit in the last place of a string of digits.
void incrementar(QString& s) {
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s[i] != QLatin1Char('9')) {
            s[i] = QChar(s[i].unicode() + 1);
            return;
        }
        s[i] = QLatin1Char('0');
    }
    s.prepend(QLatin1Char('1'));
}

// A point goes before each digit whose count of digits to its right is a multiple of three:
// "1234567" becomes "1.234.567".
QString agrupar(const QString& entero) {
    QString r;
    const qsizetype n = entero.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            r += QLatin1Char('.');
        r += entero[i];
    }
    return r;
}

} // namespace

// Rounds on the 15 decimal digits rather than on the binary value. For 2.675 with two decimals,
// cifras starts "2675" and guardar is 3, so m is "267"; the next digit, 5, carries it to "268",
// giving "2,68".
QString formatear(double valor, Patron patron) {
    if (!std::isfinite(valor))
        return {};
    // Any pattern other than Entero and DosDecimales, DecimalOpcional included, keeps one decimal.
    const int decimales = patron == Patron::Entero ? 0 : patron == Patron::DosDecimales ? 2 : 1;
    const Digitos d = digitos(valor, 15);

    // Digits of |valor| x 10^decimales rounded to a whole number, halves away from zero.
    const int guardar = d.enteros + decimales;
    QString m;
    // The value lies below the last kept place, so it is smaller than half of it: 0.0004 with two
    // decimals has enteros -3, giving guardar -1 and "0".
    if (guardar < 0) {
        m = QStringLiteral("0");
    } else if (guardar == 0) {
        // Only the first digit decides: 0.006 with two decimals has guardar 0, and its leading 6
        // rounds it up to "1", which is 0,01.
        m = d.cifras[0] >= QLatin1Char('5') ? QStringLiteral("1") : QStringLiteral("0");
    } else {
        m = d.cifras.left(guardar);
        if (m.size() < guardar)
            m += QString(guardar - m.size(), QLatin1Char('0'));
        if (guardar < d.cifras.size() && d.cifras[guardar] >= QLatin1Char('5'))
            incrementar(m);
    }
    // Drops the leading zeros left by a zero value or by a short m.
    while (m.size() > 1 && m.startsWith(QLatin1Char('0')))
        m.remove(0, 1);
    // Pads so that at least one integer digit stays: "5" with two decimals becomes "005", written
    // "0,05".
    if (m.size() <= decimales)
        m.prepend(QString(decimales + 1 - m.size(), QLatin1Char('0')));

    // A value that rounds to all zeros gets no minus sign: -0.001 with two decimals writes "0,00".
    const bool cero = m.count(QLatin1Char('0')) == m.size();
    QString texto = (valor < 0 && !cero) ? QStringLiteral("-") : QString();
    texto += agrupar(m.left(m.size() - decimales));
    if (decimales > 0) {
        const QString fraccion = m.right(decimales);
        texto += QLatin1Char(',');
        if (patron != Patron::DecimalOpcional || fraccion != QLatin1String("0"))
            texto += fraccion;
    }
    return texto;
}

namespace {

// Keeps up to significativas significant digits, without grouping. For 0.05, cifras is "5" and
// enteros is -1, so the result is "0,05"; for 1500, cifras is "15" and enteros is 4, so the result
// is "1500".
QString plano(double valor, int significativas) {
    if (!std::isfinite(valor))
        return {};
    if (valor == 0)
        return QStringLiteral("0");
    const Digitos d = digitos(valor, significativas);
    QString cifras = d.cifras;
    while (cifras.endsWith(QLatin1Char('0')))
        cifras.chop(1);
    QString texto = valor < 0 ? QStringLiteral("-") : QString();
    if (d.enteros <= 0) {
        texto += QStringLiteral("0,") + QString(-d.enteros, QLatin1Char('0')) + cifras;
    } else if (d.enteros >= cifras.size()) {
        texto += cifras + QString(d.enteros - cifras.size(), QLatin1Char('0'));
    } else {
        texto += cifras.left(d.enteros) + QLatin1Char(',') + cifras.mid(d.enteros);
    }
    return texto;
}

} // namespace

QString textoPlano(double valor) {
    return plano(valor, 15);
}

// Seven significant digits are as many as a float holds, so the digits of its widening to double
// do not show.
QString textoPlanoSimple(float valor) {
    return plano(double(valor), 7);
}

namespace {

bool sonCifras(QStringView t) {
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Points between groups of three: 1 to 3 digits, not a lone leading zero, then threes.
bool gruposDeMiles(QStringView entero) {
    // "1.500" passes this check. "12.5" fails because its last group is short, and "0.500" fails
    // because of its leading zero.
    const QList<QStringView> grupos = entero.split(u'.');
    if (grupos.first().isEmpty() || grupos.first().size() > 3 || grupos.first().front() == u'0')
        return false;
    for (qsizetype i = 1; i < grupos.size(); ++i)
        if (grupos[i].size() != 3)
            return false;
    return true;
}

} // namespace

LecturaNumero leer(const QString& texto, const ReglaNumero& regla) {
    LecturaNumero r;
    const auto falla = [&r](FallaNumero f) {
        r.falla = f;
        return r;
    };
    // Only a leading '-' is taken as a sign, so "+5" fails as NoEsNumero.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return falla(FallaNumero::Vacio);
    const bool negativo = t.startsWith(u'-');
    const QStringView resto = QStringView(t).mid(negativo ? 1 : 0);
    const qsizetype coma = resto.indexOf(u',');
    const QStringView entero = coma < 0 ? resto : resto.left(coma);
    const QStringView decimales = coma < 0 ? QStringView() : resto.mid(coma + 1);
    QString cifras;
    for (const QChar c : entero) {
        if (c >= u'0' && c <= u'9')
            cifras += c;
        else if (c != u'.')
            return falla(FallaNumero::NoEsNumero);
    }
    // ",5" reads as 0.5 and "5," reads as 5, but "-", "," and "." alone are refused.
    if (!sonCifras(decimales) || (cifras.isEmpty() && decimales.isEmpty()))
        return falla(FallaNumero::NoEsNumero);
    // The check only runs when the integer part holds points.
    if (cifras.size() != entero.size() && !gruposDeMiles(entero)) {
        // "12.5", "0.25": one point between digits and no comma is a decimal point.
        const qsizetype punto = entero.indexOf(u'.');
        // "12.5" reports PuntoDecimal, while "1.23.4" and "1.5,2" report Miles.
        if (coma < 0 && entero.count(u'.') == 1 && punto > 0 && punto < entero.size() - 1)
            return falla(FallaNumero::PuntoDecimal);
        return falla(cifras.isEmpty() ? FallaNumero::NoEsNumero : FallaNumero::Miles);
    }
    if (negativo && !regla.negativos)
        return falla(FallaNumero::Negativo);
    // A negative regla.decimales sets no limit. With 0, even a comma with no digits after it
    // ("5,") is refused.
    if (regla.decimales >= 0 &&
        (decimales.size() > regla.decimales || (regla.decimales == 0 && coma >= 0)))
        return falla(FallaNumero::Decimales);
    // Leading zeros are not counted, so "007" counts as one digit.
    qsizetype significativas = cifras.size();
    for (const QChar c : cifras) {
        if (c != u'0')
            break;
        --significativas;
    }
    if (regla.cifrasEnteras >= 0 && significativas > regla.cifrasEnteras)
        return falla(FallaNumero::Cifras);
    QString normal = cifras.isEmpty() ? QStringLiteral("0") : cifras;
    if (!decimales.isEmpty())
        normal += QLatin1Char('.') + decimales.toString();
    bool ok = false;
    const double v = normal.toDouble(&ok);
    // An integer part too long for a double, e.g. 400 digits, ends here as NoEsNumero.
    if (!ok || !std::isfinite(v))
        return falla(FallaNumero::NoEsNumero);
    r.valor = negativo ? -v : v;
    return r;
}

QString motivoCampo(FallaNumero falla, const ReglaNumero& regla) {
    switch (falla) {
    case FallaNumero::Ninguna:
        return {};
    case FallaNumero::Vacio:
    case FallaNumero::NoEsNumero:
        return QStringLiteral("Este campo admite solo cifras");
    case FallaNumero::PuntoDecimal:
        return regla.decimales == 0
                   ? QStringLiteral("El punto solo separa los miles (1.500)")
                   : QStringLiteral("Escriba los decimales con coma; el punto solo separa los "
                                    "miles");
    case FallaNumero::Miles:
        return QStringLiteral("Tras el punto de miles van tres cifras");
    case FallaNumero::Negativo:
        return QStringLiteral("Este campo no admite números negativos");
    case FallaNumero::Decimales:
        switch (regla.decimales) {
        case 0:
            return QStringLiteral("Este campo admite solo números enteros");
        case 1:
            return QStringLiteral("Este campo admite un decimal");
        case 2:
            return QStringLiteral("Este campo admite dos decimales");
        default:
            return QStringLiteral("Este campo admite %1 decimales").arg(regla.decimales);
        }
    case FallaNumero::Cifras:
        return QStringLiteral("Este campo admite hasta %1 cifras antes de la coma")
            .arg(regla.cifrasEnteras);
    }
    return {};
}

// Returns the value leer sets, which it sets only on success, read with the kNumeroLibre rule.
std::optional<double> leerNumeroTexto(const QString& texto) {
    return leer(texto, kNumeroLibre).valor;
}

double leerNumero(const QString& texto) {
    return leerNumeroTexto(texto).value_or(0.0);
}

// A text with a '-' or a '+' anywhere in it reads as 0, before any rule is applied.
double leerCampo(const QString& texto) {
    if (texto.contains(QLatin1Char('-')) || texto.contains(QLatin1Char('+')))
        return 0;
    return leerNumero(texto);
}

} // namespace fields
