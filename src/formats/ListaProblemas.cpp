/*
 * Formats counts with points between groups of three digits, and quotes a cell cut to 60
 * characters with its control characters shown as a middle dot.
 */
#include "formats/ListaProblemas.h"

namespace formatos {

QString cantidad(qint64 n) {
    QString digitos = QString::number(n < 0 ? -n : n);
    // Points go in from the right, so earlier indexes stay valid: "1234567" takes one at 4
    // ("1234.567"), then at 1 ("1.234.567").
    for (qsizetype i = digitos.size() - 3; i > 0; i -= 3)
        digitos.insert(i, QLatin1Char('.'));
    return n < 0 ? QLatin1Char('-') + digitos : digitos;
}

QString citar(const QString& celda) {
    constexpr qsizetype kLargoCita = 60;
    QString c = celda.left(kLargoCita);
    for (QChar& ch : c)
        if (ch.category() == QChar::Other_Control)
            ch = QChar(u'·');
    // The ellipsis marks only a cell that was actually cut.
    if (celda.size() > kLargoCita)
        c += QStringLiteral("…");
    return c;
}

} // namespace formatos
