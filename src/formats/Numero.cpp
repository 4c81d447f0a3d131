#include "formats/Numero.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace formatos {

namespace {

// |a| (finite, not zero) rounded to `significativas` (at most 17) digits, as
// QString::number(a, 'e', significativas - 1) rounds it: the digits into `cifras` and the power
// of ten of the first. std::to_chars rounds exactly as that does, save a tie, which it rounds
// to even and Qt away from zero; a tie shows as a 5 in the next digit, and only then is Qt
// asked (its conversion costs many times more, and most values are written several times).
void redondear(double a, int significativas, char* cifras, int* exponente) {
    char e[48];
    // The shortest text that reads back as a normal `a` is within half a unit of its last binary
    // place; with at most 15 digits it is then the nearest value of 15 digits too, far from a
    // tie. Cheaper than rounding, and most values are short.
    char* fin = std::to_chars(e, e + sizeof e, a, std::chars_format::scientific).ptr;
    const char* marca = std::find(e, fin, 'e');
    const int corta = int(marca - e) - (marca - e > 1 ? 1 : 0);
    if (significativas == 15 && corta <= 15 && std::isnormal(a)) {
        int n = 0;
        for (const char* p = e; p != marca; ++p)
            if (*p != '.')
                cifras[n++] = *p;
        std::fill(cifras + n, cifras + significativas, '0');
        std::from_chars(marca + (marca[1] == '+' ? 2 : 1), fin, *exponente);
        return;
    }
    fin = std::to_chars(e, e + sizeof e, a, std::chars_format::scientific, significativas).ptr;
    if (e[significativas + 1] == '5') {
        const QByteArray qt = QString::number(a, 'e', significativas - 1).toLatin1();
        std::memcpy(e, qt.constData(), std::size_t(qt.size()));
        fin = e + qt.size();
    } else {
        fin = std::to_chars(e, e + sizeof e, a, std::chars_format::scientific, significativas - 1)
                  .ptr;
    }
    // "d.dddde+XX", or "de+XX" for a single digit.
    int n = 0;
    const char* p = e;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            cifras[n++] = *p;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), fin, *exponente);
}

// |valor| as `significativas` significant decimal digits d1..dn and the count of digits before
// the decimal point (value = 0.d1d2...dn x 10^enteros). Zero gives all zeros and enteros = 1.
struct Digitos {
    QString cifras;
    int enteros = 1;
};

Digitos digitos(double valor, int significativas) {
    Digitos d;
    const double a = std::fabs(valor);
    if (a == 0) {
        d.cifras = QString(significativas, QLatin1Char('0'));
        return d;
    }
    char cifras[24];
    int exponente = 0;
    redondear(a, significativas, cifras, &exponente);
    d.cifras = QString::fromLatin1(cifras, significativas);
    d.enteros = exponente + 1;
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

QString formatear(double valor, Patron patron) {
    if (!std::isfinite(valor))
        return {};
    const int decimales = patron == Patron::Entero ? 0 : patron == Patron::DosDecimales ? 2 : 1;
    const Digitos d = digitos(valor, 15);

    // Digits of |valor| x 10^decimales rounded to a whole number, halves away from zero.
    const int guardar = d.enteros + decimales;
    QString m;
    if (guardar < 0) {
        m = QStringLiteral("0");
    } else if (guardar == 0) {
        m = d.cifras[0] >= QLatin1Char('5') ? QStringLiteral("1") : QStringLiteral("0");
    } else {
        m = d.cifras.left(guardar);
        if (m.size() < guardar)
            m += QString(guardar - m.size(), QLatin1Char('0'));
        if (guardar < d.cifras.size() && d.cifras[guardar] >= QLatin1Char('5'))
            incrementar(m);
    }
    while (m.size() > 1 && m.startsWith(QLatin1Char('0')))
        m.remove(0, 1);
    if (m.size() <= decimales)
        m.prepend(QString(decimales + 1 - m.size(), QLatin1Char('0')));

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

QString plano(double valor, int significativas) {
    if (!std::isfinite(valor))
        return {};
    if (valor == 0)
        return QStringLiteral("0");
    char cifras[24];
    int exponente = 0;
    redondear(std::fabs(valor), significativas, cifras, &exponente);
    int n = significativas;
    while (n > 1 && cifras[n - 1] == '0')
        --n;
    const int enteros = exponente + 1;
    // Up to 309 digits before the comma, 323 zeros after it: a double's range.
    char texto[360];
    char* t = texto;
    if (valor < 0)
        *t++ = '-';
    if (enteros <= 0) {
        *t++ = '0';
        *t++ = ',';
        t = std::fill_n(t, -enteros, '0');
        t = std::copy_n(cifras, n, t);
    } else if (enteros >= n) {
        t = std::copy_n(cifras, n, t);
        t = std::fill_n(t, enteros - n, '0');
    } else {
        t = std::copy_n(cifras, enteros, t);
        *t++ = ',';
        t = std::copy_n(cifras + enteros, n - enteros, t);
    }
    return QString::fromLatin1(texto, t - texto);
}

// The digits plano() writes, read back: d1..dn x 10^(exponent - n + 1) is the same decimal
// number as the text, so std::from_chars rounds it to the same double as the reader does. A
// value beyond a normal double's range takes the text's own way.
std::optional<double> valorPlanoCon(double valor, int significativas) {
    if (!std::isfinite(valor))
        return std::nullopt;
    if (valor == 0)
        return 0.0;
    char cifras[24];
    int exponente = 0;
    redondear(std::fabs(valor), significativas, cifras, &exponente);
    char texto[48];
    char* t = texto;
    if (valor < 0)
        *t++ = '-';
    t = std::copy_n(cifras, significativas, t);
    *t++ = 'e';
    t = std::to_chars(t, texto + sizeof texto, exponente - significativas + 1).ptr;
    double v = 0;
    const auto [fin, ec] = std::from_chars(texto, t, v);
    if (ec == std::errc() && fin == t && std::isnormal(v))
        return v;
    return leerNumeroTexto(plano(valor, significativas));
}

} // namespace

std::optional<double> valorPlano(double valor) {
    return valorPlanoCon(valor, 15);
}

std::optional<double> valorPlanoSimple(float valor) {
    return valorPlanoCon(double(valor), 7);
}

QString textoPlano(double valor) {
    return plano(valor, 15);
}

QString textoPlanoSimple(float valor) {
    return plano(double(valor), 7);
}

namespace {

bool sonCifras(QStringView t) {
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Points between groups of three: 1 to 3 digits, not a lone leading zero, then threes.
bool gruposDeMiles(QStringView entero) {
    const QList<QStringView> grupos = entero.split(u'.');
    if (grupos.first().isEmpty() || grupos.first().size() > 3 || grupos.first().front() == u'0')
        return false;
    for (qsizetype i = 1; i < grupos.size(); ++i)
        if (grupos[i].size() != 3)
            return false;
    return true;
}

// The value of checked digits, before and after the comma. std::from_chars rounds exactly as
// QString::toDouble does and costs a fraction of it; a value it cannot give as a normal double
// (zero aside) goes to Qt, whose way with overflow and underflow the readers rely on.
std::optional<double> valorCifras(std::string_view cifras, QStringView decimales) {
    char texto[64];
    const qsizetype n = qsizetype(cifras.size()) + 1 + decimales.size();
    if (n < qsizetype(sizeof texto)) {
        char* t = texto;
        bool ceros = true;
        for (const char c : cifras) {
            ceros = ceros && c == '0';
            *t++ = c;
        }
        if (cifras.empty())
            *t++ = '0';
        *t++ = '.';
        for (const QChar c : decimales) {
            ceros = ceros && c == u'0';
            *t++ = char(c.unicode());
        }
        if (ceros)
            return 0.0;
        double v = 0;
        const auto [fin, ec] = std::from_chars(texto, t, v);
        if (ec == std::errc() && fin == t && std::isnormal(v))
            return v;
    }
    QString normal = cifras.empty() ? QStringLiteral("0")
                                    : QString::fromLatin1(cifras.data(), qsizetype(cifras.size()));
    if (!decimales.isEmpty())
        normal += QLatin1Char('.') + decimales.toString();
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

LecturaNumero leer(const QString& texto, const ReglaNumero& regla) {
    LecturaNumero r;
    const auto falla = [&r](FallaNumero f) {
        r.falla = f;
        return r;
    };
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return falla(FallaNumero::Vacio);
    const bool negativo = t.startsWith(u'-');
    const QStringView resto = QStringView(t).mid(negativo ? 1 : 0);
    const qsizetype coma = resto.indexOf(u',');
    const QStringView entero = coma < 0 ? resto : resto.left(coma);
    const QStringView decimales = coma < 0 ? QStringView() : resto.mid(coma + 1);
    // The digits without their grouping points; most numbers hold them without allocating.
    std::string cifras;
    for (const QChar c : entero) {
        if (c >= u'0' && c <= u'9')
            cifras += char(c.unicode());
        else if (c != u'.')
            return falla(FallaNumero::NoEsNumero);
    }
    if (!sonCifras(decimales) || (cifras.empty() && decimales.isEmpty()))
        return falla(FallaNumero::NoEsNumero);
    if (qsizetype(cifras.size()) != entero.size() && !gruposDeMiles(entero)) {
        // "12.5", "0.25": one point between digits and no comma is a decimal point.
        const qsizetype punto = entero.indexOf(u'.');
        if (coma < 0 && entero.count(u'.') == 1 && punto > 0 && punto < entero.size() - 1)
            return falla(FallaNumero::PuntoDecimal);
        return falla(cifras.empty() ? FallaNumero::NoEsNumero : FallaNumero::Miles);
    }
    if (negativo && !regla.negativos)
        return falla(FallaNumero::Negativo);
    if (regla.decimales >= 0 &&
        (decimales.size() > regla.decimales || (regla.decimales == 0 && coma >= 0)))
        return falla(FallaNumero::Decimales);
    qsizetype significativas = qsizetype(cifras.size());
    for (const char c : cifras) {
        if (c != '0')
            break;
        --significativas;
    }
    if (regla.cifrasEnteras >= 0 && significativas > regla.cifrasEnteras)
        return falla(FallaNumero::Cifras);
    std::optional<double> v = valorCifras(cifras, decimales);
    if (!v)
        return falla(FallaNumero::NoEsNumero);
    r.valor = negativo ? -*v : *v;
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

std::optional<double> leerNumeroTexto(const QString& texto) {
    return leer(texto, kNumeroLibre).valor;
}

double leerNumero(const QString& texto) {
    return leerNumeroTexto(texto).value_or(0.0);
}

double leerCampo(const QString& texto) {
    if (texto.contains(QLatin1Char('-')) || texto.contains(QLatin1Char('+')))
        return 0;
    return leerNumero(texto);
}

} // namespace formatos
