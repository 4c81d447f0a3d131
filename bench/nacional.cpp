// A national case file (a million projects over every commune, about 350 MB): reading it whole,
// as opening does the first time on a machine, then a one-commune command and the windows'
// start-up, which read only its header and schema and what they show.
//
// Usage: bench_nacional [proyectos] (the file is generated once into the temporary folder)
#include "Nacional.h"
#include "Dobles.h"
#include "Medicion.h"

#include "app/Module1.h"
#include "app/Ordenes.h"
#include "app/gui/Coordinador.h"
#include "db/Revision.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Opening the database, the windows built and the main one shown (offscreen).
double arrancar(const QString& ruta) {
    QElapsedTimer reloj;
    reloj.start();
    if (!Module1::abrir(ruta).ok)
        qFatal("no se pudo abrir %s", qPrintable(ruta));
    platform::PlataformaFalsa falsa;
    double ms = 0;
    {
        app::Coordinador ventanas(falsa.plataforma());
        ventanas.mostrar();
        QCoreApplication::processEvents();
        ms = reloj.nsecsElapsed() / 1e6;
    }
    Module1::cerrar();
    return ms;
}

double orden(const QStringList& argumentos) {
    QString salida, errores;
    QTextStream out(&salida), err(&errores);
    platform::RelojFijo reloj(QDateTime::currentDateTime());
    QElapsedTimer t;
    t.start();
    const app::Llamada llamada = app::analizar(argumentos);
    const int estado = app::ejecutarOrden(llamada, llamada.rutaBase, reloj, out, err);
    Module1::cerrar();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (estado != 0)
        qFatal("estado %d: %s", estado, qUtf8Printable(errores.left(2000)));
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    ventanasFueraDePantalla();
    QApplication app(argc, argv);
    const int proyectos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const QString ruta = bancos::baseNacional(proyectos);
    std::printf("%s: %.0f MB, %d proyectos\n", qPrintable(ruta), QFileInfo(ruta).size() / 1e6,
                proyectos);
    constexpr int kVeces = 11;
    bool ok = true;

    // What a first opening on this machine costs, once; and the whole reading by hand.
    if (!db::SeguimientoArchivo(ruta).motivoRevision().isEmpty()) {
        QElapsedTimer t;
        t.start();
        if (!Module1::abrir(ruta).ok)
            qFatal("no se pudo abrir %s", qPrintable(ruta));
        Module1::cerrar();
        informar("primera apertura en este equipo (lo lee completo)", t.nsecsElapsed() / 1e6, 0);
    }
    {
        QString salida, errores;
        QTextStream out(&salida), err(&errores);
        QElapsedTimer t;
        t.start();
        if (db::comprobarOrden(ruta, out, err) != 0)
            qFatal("%s", qUtf8Printable(errores));
        informar("telpavidu comprobar (integrity_check completo)", t.nsecsElapsed() / 1e6, 0);
    }

    QTemporaryDir dir;
    const double programa = medir(
        kVeces, [] {},
        [&] {
            orden({QStringLiteral("programa"), QStringLiteral("--comuna"), QStringLiteral("13101"),
                   QStringLiteral("--presupuesto"), QStringLiteral("1.000.000"),
                   QStringLiteral("--metodo"), QStringLiteral("bc"), QStringLiteral("--salida"),
                   dir.filePath(QStringLiteral("programa.csv")), QStringLiteral("--base-datos"),
                   ruta});
        });
    ok &= informar("programa de una comuna (mediana)", programa, 200);

    const double ventanas = medir(
        kVeces, [] {}, [&] { arrancar(ruta); });
    ok &= informar("ventana principal mostrada (mediana)", ventanas, 300);
    return ok ? 0 : 1;
}
