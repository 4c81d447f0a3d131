// Time of one evaluation on the full seeded database, for a concrete and an asphalt section:
// the core run (what a batch repeats per section) and the "Evaluar" run of the main window
// (offscreen, the cost message answered at once). Target: median at most 2 ms.
#include "evaluation/Evaluacion.h"
#include "Dobles.h"
#include "Medicion.h"
#include "app/Module1.h"
#include "app/gui/Coordinador.h"
#include "survey/gui/frmDatosTerreno.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kVeces = 501;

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

double medirNucleo(bool hormigon, const QString& comuna) {
    const RegistroEncuesta r = tramo(hormigon);
    std::vector<double> ms;
    for (int i = 0; i < kVeces; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        const evaluation::Evaluacion ev = evaluation::evaluar(r, comuna, Module1::conexion());
        ms.push_back(reloj.nsecsElapsed() / 1e6);
        if (!ev.ok())
            qFatal("evaluación fallida: %s", qPrintable(ev.error));
    }
    return mediana(ms);
}

// The same section typed into the window; each run is followed by "Cancelar", not timed.
double medirVentana(bool hormigon) {
    platform::PlataformaFalsa falsa;
    app::Coordinador ventanas(falsa.plataforma());
    ventanas.mostrar();
    frmDatosTerreno& ventana = *ventanas.principal();
    auto texto = [&](const char* nombre, const char* valor) {
        ventana.findChild<QLineEdit*>(QLatin1String(nombre))->setText(QString::fromUtf8(valor));
    };
    texto("txtLong", "120,0");
    texto("txtAncho", "7,0");
    texto("txtVLfp", "420");
    texto("txtBTBfp", "30");
    texto("txtC3Efp", "4");
    texto("txtVLpp", "610");
    texto("txtC3Epp", "6");
    if (hormigon) {
        texto("txtGrFis", "12");
        texto("txtRL", "2");
        texto("txtNoLosas", "2");
        texto("txtAnchoLosas", "3,5");
        texto("txtLargoLosas", "4,0");
    } else {
        ventana.findChild<QPushButton*>(QStringLiteral("obAsf"))->click();
        for (const char* lista : {"cbxBaches", "cbxGrietas"}) {
            auto* c = ventana.findChild<QComboBox*>(QLatin1String(lista));
            c->setCurrentIndex(3);
        }
    }
    auto* evaluar = ventana.findChild<QPushButton*>(QStringLiteral("cmdProces"));
    auto* cancelar = ventana.findChild<QPushButton*>(QStringLiteral("cmdCancelar"));
    evaluar->setEnabled(true);
    std::vector<double> ms;
    for (int i = 0; i < kVeces; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        evaluar->click();
        ms.push_back(reloj.nsecsElapsed() / 1e6);
        if (!cancelar->isEnabled())
            qFatal("evaluación fallida: %s", qPrintable(falsa.mensajes.ultimoTexto()));
        cancelar->click();
    }
    return mediana(ms);
}

} // namespace

int main(int argc, char** argv) {
    ventanasFueraDePantalla();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!Module1::abrir(dir.filePath(QStringLiteral("CasosTipicos.sqlite"))).ok)
        qFatal("no se pudo crear la base de datos");
    // A commune of the seed without its own set: the run falls back to the national costs.
    const QString comuna = QStringLiteral("13101");
    std::printf("núcleo, hormigón: mediana %.3f ms (%d veces)\n", medirNucleo(true, comuna),
                kVeces);
    std::printf("núcleo, asfalto: mediana %.3f ms (%d veces)\n", medirNucleo(false, comuna),
                kVeces);
    std::printf("ventana, hormigón: mediana %.3f ms (%d veces)\n", medirVentana(true), kVeces);
    std::printf("ventana, asfalto: mediana %.3f ms (%d veces)\n", medirVentana(false), kVeces);
    Module1::cerrar();
    return 0;
}
