#pragma once

#include <QString>
#include <QStringList>

namespace pruebas {

// The fields of one line the program wrote with ';' (quotes optional, "" inside quotes is one
// quote), to check them one by one.
inline QStringList camposCsv(const QString& linea) {
    QStringList campos;
    QString actual;
    bool entreComillas = false;
    for (qsizetype i = 0; i < linea.size(); ++i) {
        const QChar c = linea.at(i);
        if (entreComillas && c == u'"' && i + 1 < linea.size() && linea.at(i + 1) == u'"') {
            actual += c;
            ++i;
        } else if (c == u'"') {
            entreComillas = !entreComillas;
        } else if (c == u';' && !entreComillas) {
            campos << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    campos << actual;
    return campos;
}

} // namespace pruebas
