// Fills 1 000 rows of 16 cells into the programme template, borders them and saves the
// workbook; prints the median of several runs. Target: well under 60 ms.
// Usage: bench_libro [template] [copy of the last workbook]

#include "formats/Libro.h"
#include "SalidaPruebas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using formatos::celda;

// Each of the 15 runs opens the template afresh, fills it, borders it, adds the total and saves,
// so every timed value includes opening and saving. The template comes from the first argument, or
// the programme template when none is given.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString plantilla =
        argc > 1 ? QString::fromLocal8Bit(argv[1])
                 : QStringLiteral(TELPA_DIR_FUENTES "/templates/PostulacionComunal.xlsx");
    QTemporaryDir dir;
    const int filas = 1000;
    const int vueltas = 15;
    std::vector<double> ms;
    for (int v = 0; v < vueltas; ++v) {
        QElapsedTimer t;
        t.start();
        formatos::Libro libro;
        if (!libro.abrir(plantilla)) {
            std::fprintf(stderr, "%s\n", qPrintable(libro.error()));
            return 1;
        }
        libro.anexarTexto(celda("A2"), QStringLiteral("2027"));
        for (int n = 0; n < filas; ++n) {
            // Data starts at row 15; with 1000 rows, the last one is row 1014.
            const int f = 15 + n;
            libro.escribir({f, 2},
                           QStringLiteral("AVENIDA LIBERTADOR BERNARDO O'HIGGINS %1").arg(n));
            libro.escribir({f, 3}, QStringLiteral("ÚNICA"));
            libro.escribir({f, 4}, QStringLiteral("CALLE DESDE %1").arg(n));
            libro.escribir({f, 5}, QStringLiteral("CALLE HASTA %1").arg(n));
            libro.escribir({f, 6}, 1234.0 + n);
            libro.escribir({f, 7}, QStringLiteral("SELLO DE JUNTAS Y GRIETAS"));
            // The values stay below 977; for example, n = 5 and c = 8 give 40.
            for (int c = 8; c <= 14; ++c)
                libro.escribir({f, c}, double(n * c % 977));
            libro.escribir({f, 15}, 5321.0 + n);
            libro.escribir({f, 16}, 1.37);
            // A null QVariant of type double, so the last column receives a typed empty value.
            libro.escribir({f, 17}, QVariant(QMetaType::fromType<double>()));
        }
        using namespace formatos::bordes;
        // Rows 15 to 14 + filas = 1014, columns 2 to 17: the whole block just filled.
        libro.bordesFinos({15, 2}, {14 + filas, 17},
                          Izquierdo | Derecho | Inferior | VerticalInterior);
        // The total goes in row 1015, directly under the data, and its formula sums F15:F1014.
        libro.escribir({15 + filas, 4}, QStringLiteral("COSTO TOTAL PROGRAMA (UF)"));
        libro.negrita({15 + filas, 4});
        libro.escribirFormula({15 + filas, 6}, QStringLiteral("=SUM(F15:F%1)").arg(14 + filas));
        libro.negrita({15 + filas, 6});
        libro.seleccionar(celda("A1"));
        libro.proteger(QStringLiteral("KUMT"));
        if (!libro.guardarComo(
                pruebas::salida(dir.filePath(QStringLiteral("prog%1.xlsx").arg(v))))) {
            std::fprintf(stderr, "%s\n", qPrintable(libro.error()));
            return 1;
        }
        // Pushed only after the save succeeds; a failed run stops the program instead.
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    // A second argument keeps the last workbook there, to open it by hand.
    if (argc > 2)
        QFile::copy(dir.filePath(QStringLiteral("prog%1.xlsx").arg(vueltas - 1)),
                    QString::fromLocal8Bit(argv[2]));
    // Sorting gives the median (index 7 of 15), the minimum and the maximum.
    std::sort(ms.begin(), ms.end());
    std::printf("libro: %d filas x 16 celdas, mediana %.1f ms (min %.1f, max %.1f)\n", filas,
                ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
