#include "fields/TextoNumero.h"

#include <cmath>

namespace fields {

namespace {

// |valor| as 15 significant decimal digits d1..d15 and the count of digits before the decimal
// point (value = 0.d1d2...d15 x 10^enteros). Zero gives all zeros and enteros = 1.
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
    // Scientific notation is locale-independent here: "d.dddde+XX".
    const QString e = QString::number(a, 'e', significativas - 1);
    const qsizetype pos = e.indexOf(QLatin1Char('e'));
    d.cifras = e.left(pos).remove(QLatin1Char('.'));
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
    const int decimales = patron == Patron::Entero ? 0 : 1;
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
        if (patron == Patron::UnDecimal || fraccion != QLatin1String("0"))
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

QString textoPlanoSimple(float valor) {
    return plano(double(valor), 7);
}

std::optional<double> leerNumeroTexto(const QString& texto) {
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.'));
    bool negativo = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negativo = true;
        t.remove(0, 1);
    }
    // Digits, at most one comma, at least one digit.
    int digitosVistos = 0;
    int comas = 0;
    for (const QChar c : t) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digitosVistos;
        else if (c == QLatin1Char(','))
            ++comas;
        else
            return std::nullopt;
    }
    if (digitosVistos == 0 || comas > 1)
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.startsWith(QLatin1Char('.')))
        t.prepend(QLatin1Char('0'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return negativo ? -v : v;
}

double leerNumero(const QString& texto) {
    return leerNumeroTexto(texto).value_or(0.0);
}

double leerCampo(const QString& texto) {
    if (texto.contains(QLatin1Char('-')) || texto.contains(QLatin1Char('+')))
        return 0;
    return leerNumero(texto);
}

} // namespace fields
