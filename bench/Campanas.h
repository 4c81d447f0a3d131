// The benchmarks' survey campaign: section i of a generated campaign, and a CSV file of them.
#pragma once

#include "evaluation/ColumnasEncuesta.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace bancos {

// Section i takes kComunas[i % 5], so the sections cycle through these five ids: section 7 gets
// "08101", section 10 gets "13101".
inline const char* const kComunas[] = {"13101", "13120", "05101", "08101", "11302"};

// The cells of section i, in the order of the survey columns.
inline QStringList seccion(int i) {
    // Even sections are HORMIGÓN and write "0" in the three cells after the second REGULAR. Odd
    // ones are ASFALTO with i % 3 * 5, "10" and "5": for i = 7 that is "5", "10", "5".
    const bool hormigon = i % 2 == 0;
    // The list's order and length must match nombresColumnasEncuesta(), since generarCsv writes
    // both side by side. Decimals use a comma, so i = 7 gives a length of "57,5".
    return {kComunas[i % 5],
            QString(),
            QStringLiteral("CALLE %1").arg(i),
            QStringLiteral("ÚNICA"),
            QStringLiteral("A"),
            QStringLiteral("B"),
            QStringLiteral("%1,5").arg(50 + i % 300),
            QStringLiteral("7,0"),
            QStringLiteral("2"),
            hormigon ? QStringLiteral("HORMIGÓN") : QStringLiteral("ASFALTO"),
            QStringLiteral("REGULAR"),
            QString::number(i % 40),
            QString::number(i % 4),
            QStringLiteral("2"),
            QStringLiteral("3,5"),
            QStringLiteral("4,0"),
            QStringLiteral("REGULAR"),
            hormigon ? QStringLiteral("0") : QString::number(i % 3 * 5),
            hormigon ? QStringLiteral("0") : QStringLiteral("10"),
            hormigon ? QStringLiteral("0") : QStringLiteral("5"),
            QStringLiteral("5,1 a 10 mm"),
            QStringLiteral("3 Medianamente Rugoso"),
            QString::number(100 + i % 900),
            QStringLiteral("20"),
            QStringLiteral("8"),
            QStringLiteral("4"),
            QString::number(200 + i % 1200),
            QStringLiteral("30"),
            QStringLiteral("10"),
            QStringLiteral("5"),
            QStringLiteral("Si")};
}

// Writes the UTF-8 header line, then one line per section 0..secciones-1, separated by ';' and
// ended by "\r\n". A secciones of 0 or less leaves only the header, and a file that cannot be
// opened ends the program.
inline void generarCsv(const QString& ruta, int secciones) {
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("csv");
    f.write(evaluation::nombresColumnasEncuesta().join(QLatin1Char(';')).toUtf8() + "\r\n");
    for (int i = 0; i < secciones; ++i)
        f.write(seccion(i).join(QLatin1Char(';')).toUtf8() + "\r\n");
}

} // namespace bancos
