// Time of one evaluation on the full seeded database: the core run (what a batch repeats per
// section) for a concrete and an asphalt section. Target: median at most 2 ms.
#include "evaluation/Evaluacion.h"
#include "db/BaseDatos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

RegistroEncuesta tramo(bool hormigon) {
    RegistroEncuesta r;
    r.hormigon = hormigon;
    r.largTramo = 120;
    r.anchoTramo = 7;
    r.noLosas = 2;
    r.anchoLosas = 3.5;
    r.largoLosas = 4;
    r.grieFisu = 12;
    r.reempLosas = 2;
    r.baches = 5;
    r.grietas = 10;
    r.vlFp = 420;
    r.buFp = 30;
    r.c2eFp = 12;
    r.cMas2eFp = 4;
    r.vlPp = 610;
    r.buPp = 45;
    r.c2ePp = 15;
    r.cMas2ePp = 6;
    return r;
}

double medir(const RegistroEncuesta& r, const QString& comuna, int veces) {
    std::vector<double> ms;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        const evaluation::Evaluacion ev = evaluation::evaluar(r, comuna);
        ms.push_back(reloj.nsecsElapsed() / 1e6);
        if (!ev.ok())
            qFatal("evaluación fallida: %s", qPrintable(ev.error));
    }
    return mediana(ms);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!db::abrirBaseDatos(dir.filePath(QStringLiteral("CasosTipicos.sqlite"))).ok)
        qFatal("no se pudo crear la base de datos");
    constexpr int kVeces = 501;
    // A commune of the seed without its own set: the run falls back to the national costs.
    const QString comuna = QStringLiteral("13101");
    std::printf("evaluación hormigón: mediana %.3f ms (%d veces)\n",
                medir(tramo(true), comuna, kVeces), kVeces);
    std::printf("evaluación asfalto: mediana %.3f ms (%d veces)\n",
                medir(tramo(false), comuna, kVeces), kVeces);
    db::cerrarBaseDatos();
    return 0;
}
