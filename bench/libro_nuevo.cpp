// Workbooks the program writes from nothing: the campaign template, the indicator table of a
// fresh case database exported as .xlsx, and a sheet of 10 000 rows by 30 cells (as a large
// export would be). Median of 15 runs each, the file written and renamed included.
// Usage: bench_libro_nuevo

#include "Medicion.h"
#include "SalidaPruebas.h"

#include "app/Module1.h"
#include "evaluation/TablaIndicadores.h"
#include "formats/LibroXlsx.h"
#include "survey/PlantillaCampana.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Row 1 holds 30 headings, then rows 2 to 10001 hold 10 000 data rows. Every third column is text
// and the others are decimals f × 0.5 + c: row 2, column 1 gives 2.0.
bool hojaGrande(const QString& ruta, QString* error) {
    formatos::LibroXlsx libro;
    const int h = libro.agregarHoja(QStringLiteral("Datos"));
    for (int c = 1; c <= 30; ++c)
        libro.texto(h, {1, c}, QStringLiteral("Columna %1").arg(c),
                    formatos::LibroXlsx::Estilo::Encabezado);
    for (int f = 2; f <= 10001; ++f)
        for (int c = 1; c <= 30; ++c) {
            if (c % 3 == 0)
                libro.texto(h, {f, c}, QStringLiteral("CALLE %1").arg(f),
                            formatos::LibroXlsx::Estilo::Texto);
            else
                libro.numero(h, {f, c}, f * 0.5 + c, formatos::LibroXlsx::Estilo::Decimal);
        }
    return libro.guardarComo(pruebas::salida(ruta), error);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!Module1::abrir(dir.filePath(QStringLiteral("bench.sqlite"))).ok)
        return 1;
    QString error;
    bool ok = true;
    // Each measurement makes 15 runs through `medir`, whose first callable is empty here.
    // `escribir(ruta)` is evaluated before `&& ok`, so it still runs after an earlier failure, and
    // `ok` stays false once any run fails.
    const auto medirLibro = [&](const char* que, const QString& nombre,
                                const std::function<bool(const QString&)>& escribir) {
        const QString ruta = dir.filePath(nombre);
        const double ms = medir(
            15, [] {}, [&] { ok = escribir(ruta) && ok; });
        // The size is that of the file left by the last run.
        std::printf("%-58s %8.2f ms  %7.1f kB\n", que, ms, QFileInfo(ruta).size() / 1024.0);
    };
    medirLibro(
        "plantilla de campañas", QStringLiteral("PlantillaCampana.xlsx"),
        [&](const QString& r) { return campana::escribirPlantilla(pruebas::salida(r), &error); });
    // Exports the indicator table of the database opened above, which is freshly created.
    medirLibro("tabla de indicadores exportada", QStringLiteral("indicadores.xlsx"),
               [&](const QString& r) {
                   return evaluation::exportarIndicadores(pruebas::salida(r), Module1::conexion(),
                                                          &error);
               });
    medirLibro("hoja de 10 000 filas por 30 celdas", QStringLiteral("grande.xlsx"),
               [&](const QString& r) { return hojaGrande(r, &error); });
    // A failure is reported only after all three workbooks have been measured; `error` holds the
    // message of the most recent failing writer.
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
