// Start-up time: from opening the case database to the main window shown (offscreen),
// on an existing full database and on a first start that creates it. Also peak memory.
#include "Dobles.h"
#include "Medicion.h"
#include "app/Module1.h"
#include "app/gui/Coordinador.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times one start from opening the database at `ruta` to the windows shown, and closes the
// database before returning so that the next call can open it again. A path with no file behind it
// makes `Module1::abrir` create the database, which is what the first loop in `main` relies on.
double arrancar(const QString& ruta) {
    QElapsedTimer reloj;
    reloj.start();
    if (!Module1::abrir(ruta).ok)
        qFatal("no se pudo abrir %s", qPrintable(ruta));
    // Declared outside the inner block so that it outlives the `Coordinador` built on its
    // platform, which is destroyed first when the block ends.
    platform::PlataformaFalsa falsa;
    {
        app::Coordinador ventanas(falsa.plataforma());
        ventanas.mostrar();
        // Pending events are handled here so that the time includes the window actually being
        // shown, not only queued.
        QCoreApplication::processEvents();
        // Read before `Module1::cerrar`, so closing the database and destroying the windows are
        // not timed.
        const double ms = reloj.nsecsElapsed() / 1e6;
        Module1::cerrar();
        return ms;
    }
}

} // namespace

int main(int argc, char** argv) {
    ventanasFueraDePantalla();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int kVeces = 21;

    // Each run gets a new file name, so every one of these starts creates its database.
    std::vector<double> primeros;
    for (int i = 0; i < kVeces; ++i)
        primeros.push_back(arrancar(dir.filePath(QStringLiteral("nueva%1.sqlite").arg(i))));
    std::vector<double> existentes;
    // `nueva0.sqlite` was created by the first loop, so these runs open an existing full database.
    const QString ruta = dir.filePath(QStringLiteral("nueva0.sqlite"));
    for (int i = 0; i < kVeces; ++i)
        existentes.push_back(arrancar(ruta));

    std::printf("inicio con base existente: mediana %.1f ms (%d veces)\n", mediana(existentes),
                kVeces);
    std::printf("primer inicio (crea la base): mediana %.1f ms (%d veces)\n", mediana(primeros),
                kVeces);
    // The peak covers the whole process, all 42 starts included.
    std::printf("memoria máxima del proceso: %.1f MB\n", memoriaMaxima());
    return 0;
}
