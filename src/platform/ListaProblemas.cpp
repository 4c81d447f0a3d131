/*
 * Formats whole numbers as text with dots between groups of three digits.
 */
#include "platform/ListaProblemas.h"

namespace platform {

// Groups the digits of the absolute value, then adds the sign: -1234567 gives "-1.234.567".
QString cantidad(qint64 n) {
    QString digitos = QString::number(n < 0 ? -n : n);
    for (qsizetype i = digitos.size() - 3; i > 0; i -= 3)
        digitos.insert(i, QLatin1Char('.'));
    return n < 0 ? QLatin1Char('-') + digitos : digitos;
}

} // namespace platform
