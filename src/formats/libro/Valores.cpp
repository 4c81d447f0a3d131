#include "formats/libro/Valores.h"

#include "formats/LectorTabla.h"
#include "formats/libro/Xml.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstring>

namespace formatos::libro {

// Text of a shared or inline string: its <t>, or the <t> of every run; phonetic runs skipped.
QString textoDe(const pugi::xml_node& cadena) {
    QString t;
    for (pugi::xml_node h = cadena.first_child(); h; h = h.next_sibling()) {
        if (es(h, "t")) {
            t += QString::fromUtf8(h.text().get());
        } else if (es(h, "r")) {
            if (pugi::xml_node tr = hijo(h, "t"))
                t += QString::fromUtf8(tr.text().get());
        }
        if (t.size() > LectorTabla::kMaximoCelda)
            break;
    }
    t = decodificarEscapes(t);
    if (t.size() > LectorTabla::kMaximoCelda)
        t.truncate(LectorTabla::kMaximoCelda + 1);
    return t;
}

// "AB12" -> 28; 0 when there are no letters.
int columnaDe(const char* ref) {
    int c = 0;
    for (; *ref >= 'A' && *ref <= 'Z'; ++ref) {
        c = c * 26 + (*ref - 'A' + 1);
        if (c > LectorTabla::kMaximoColumnas)
            return LectorTabla::kMaximoColumnas + 1;
    }
    return c;
}

// Whether a number format shows a date or a time: the built-in date formats, or a format code
// with day, month, year, hour or second letters outside quoted text and [colour] brackets.
bool esFormatoFecha(int id, const std::string& codigo) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
        (id >= 50 && id <= 58))
        return true;
    bool entreComillas = false;
    bool entreCorchetes = false;
    for (std::size_t i = 0; i < codigo.size(); ++i) {
        const char c = codigo[i];
        if (entreComillas) {
            entreComillas = c != '"';
        } else if (entreCorchetes) {
            entreCorchetes = c != ']';
        } else if (c == '"') {
            entreComillas = true;
        } else if (c == '[') {
            entreCorchetes = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i; // the next character is literal, or a padding character
        } else if (std::strchr("dDmMyYhHsS", c)) {
            return true;
        }
    }
    return false;
}

// As a Spanish spreadsheet shows a number in a general format: up to 15 significant digits,
// decimal comma, no grouping.
QString textoNumero(double v) {
    if (!std::isfinite(v))
        return {};
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// textoNumero of the number `v` writes, when `v` is already that text but for its decimal
// point: a plain decimal of at most 15 significant digits, no exponent, no superfluous zero, not
// below 0,1. Any such decimal survives the trip through a double unchanged, so the answer is
// the same; the conversion, far slower, is what most of a sheet's cells would cost.
bool textoNumeroDirecto(const char* v, std::size_t n, QString& salida) {
    const auto digito = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = v[0] == '-' ? 1 : 0;
    const std::size_t inicio = i;
    while (i < n && digito(v[i]))
        ++i;
    const std::size_t entero = i - inicio;
    if (entero == 0 || (entero > 1 && v[inicio] == '0'))
        return false;
    std::size_t fraccion = 0;
    if (i < n && v[i] == '.') {
        const std::size_t desde = ++i;
        while (i < n && digito(v[i]))
            ++i;
        fraccion = i - desde;
        if (fraccion == 0 || v[i - 1] == '0')
            return false;
    }
    if (i != n)
        return false;
    const bool cero = entero == 1 && v[inicio] == '0';
    if (cero && (fraccion == 0 ? inicio > 0 : v[inicio + 2] == '0'))
        return false; // "-0", and 0,0x, which may be shown with an exponent
    if ((cero ? 0 : entero) + fraccion > 15)
        return false;
    salida = QString::fromLatin1(v, qsizetype(n));
    if (fraccion > 0)
        salida[qsizetype(n - fraccion - 1)] = QLatin1Char(',');
    return true;
}

QString textoFecha(double serie, bool base1904) {
    double dias = std::floor(serie);
    int segundos = int(std::lround((serie - dias) * 86400.0));
    if (segundos == 86400) {
        dias += 1;
        segundos = 0;
    }
    // The 1900 system counts a 29 February 1900 that never was: serials below 60 are one day
    // later than the plain count from 30 December 1899.
    const QDate base = base1904    ? QDate(1904, 1, 1)
                       : dias < 60 ? QDate(1899, 12, 31)
                                   : QDate(1899, 12, 30);
    if (dias < 0 || dias > 2958465)
        return textoNumero(serie);
    QString texto = base.addDays(qint64(dias)).toString(QStringLiteral("dd-MM-yyyy"));
    if (segundos != 0)
        texto += QLatin1Char(' ') +
                 QTime(0, 0).addSecs(segundos).toString(segundos % 60 ? QStringLiteral("HH:mm:ss")
                                                                      : QStringLiteral("HH:mm"));
    return texto;
}

} // namespace formatos::libro
