// Deleting and replacing one project in a commune of ten thousand, each with the refill of both
// plan lists that follows it, as the user sees it: "Eliminar" in the plan window (the question
// answered Sí) and the "Guardar" of a correction.
//
// Usage: bench_correccion [repetitions]

#include "Dobles.h"
#include "FixturaPlan.h"
#include "Medicion.h"

#include "app/Module1.h"
#include "evaluation/Evaluacion.h"
#include "plan/gui/frmPlanInv.h"
#include "survey/Guardado.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kProyectos = 10000;

// Processor time of this thread in ms: a shared, loaded machine inflates the wall clock.
double cpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Tiempos {
    QList<double> reloj, procesador;
    template <typename F> void medir(F paso) {
        QElapsedTimer t;
        const double c = cpu();
        t.start();
        paso();
        reloj.append(t.nsecsElapsed() / 1e6);
        procesador.append(cpu() - c);
    }
};

bool informar(const char* que, const Tiempos& t, double limite) {
    const double ms = mediana(t.reloj), proc = mediana(t.procesador);
    const bool ok = std::min(ms, proc) <= limite;
    std::printf("%-48s %8.2f ms (procesador %6.2f ms, límite %3.0f ms)  %s\n", que, ms, proc,
                limite, ok ? "cumple" : "NO CUMPLE");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    ventanasFueraDePantalla();
    QApplication app(argc, argv);
    const int veces = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;

    QTemporaryDir dir;
    const db::Apertura a = Module1::abrir(dir.filePath(QStringLiteral("bench.sqlite")));
    if (!a.ok) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(a.error));
        return 2;
    }
    const QList<qint64> ids = fixtura::insertar(fixtura::comunaGrande(kProyectos));

    platform::PlataformaFalsa falsa;
    frmPlanInv ventana(falsa.plataforma());
    ventana.fijarComuna(QStringLiteral("Santiago"));
    ventana.abrir();
    QCoreApplication::processEvents();
    auto* eliminar = ventana.findChild<QPushButton*>(QStringLiteral("cmdEliminar"));
    auto* lista = ventana.findChild<QTreeView*>(QStringLiteral("lvwVisorProyecto"));

    std::printf("%d proyectos en una comuna, mediana de %d repeticiones\n", kProyectos, veces);
    bool ok = true;

    // Each time a row in the middle of the list: the mark then moves to its neighbour.
    Tiempos borrar;
    for (int i = 0; i < veces; ++i) {
        lista->setCurrentIndex(lista->model()->index(kProyectos / 2, 0));
        borrar.medir([&] {
            eliminar->click();
            QCoreApplication::processEvents();
        });
    }
    ok &= informar("eliminar y rellenar ambas listas", borrar, 80);

    RegistroEncuesta r;
    r.idOficial = QStringLiteral("13101");
    r.calleCalz = QStringLiteral("AV. O'HIGGINS");
    r.inicioTramo = QStringLiteral("A");
    r.finTramo = QStringLiteral("B");
    r.largTramo = 120;
    r.anchoTramo = 7;
    r.noLosas = 2;
    r.anchoLosas = 3.5;
    r.largoLosas = 4;
    r.vlFp = 100;
    const evaluation::Evaluacion ev = evaluation::evaluar(r, r.idOficial, Module1::conexion());
    if (!ev.ok()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(ev.error));
        return 2;
    }
    Tiempos corregir;
    for (int i = 0; i < veces; ++i) {
        survey::Guardado g;
        corregir.medir([&] {
            g = survey::reemplazarProyecto(ids.at(i), r, *ev.resultado, falsa.reloj,
                                           Module1::conexion());
            ventana.refrescarListas();
            QCoreApplication::processEvents();
        });
        if (!g.ok()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(g.error));
            return 2;
        }
    }
    ok &= informar("reemplazar y rellenar ambas listas", corregir, 80);
    return ok ? 0 : 1;
}
