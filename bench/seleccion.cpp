// Choosing the programme of a commune of 10 000 projects with a budget of 30 % of their total:
// the B/C order and the proven optimum. Ratios come from a few hundred typical cases, so
// thousands of projects share each one.
#include "plan/Seleccion.h"
#include "Medicion.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <random>

using plan::seleccion::Proyecto;

namespace {

std::vector<Proyecto> comuna(unsigned semilla, int n, int razones, int redondeo) {
    std::mt19937 azar(semilla);
    std::vector<double> bc;
    std::uniform_real_distribution<double> r(0.7, 4.5);
    for (int i = 0; i < razones; ++i)
        bc.push_back(std::round(r(azar) * 100) / 100);
    std::uniform_real_distribution<double> logCosto(std::log(300.0), std::log(40000.0));
    std::vector<Proyecto> ps;
    for (int i = 0; i < n; ++i) {
        double costo = std::round(std::exp(logCosto(azar)) / redondeo) * redondeo;
        ps.push_back({i + 1, std::max(costo, double(redondeo)), bc[azar() % bc.size()], false});
    }
    return ps;
}

} // namespace

int main() {
    std::printf("10 000 proyectos, presupuesto = 30 %% del total; mediana de 7 corridas\n");
    struct Caso {
        const char* nombre;
        int razones, redondeo;
    };
    for (const Caso caso :
         {Caso{"300 razones B/C, costos en UF enteras", 300, 1},
          Caso{"60 razones B/C, costos en UF enteras", 60, 1},
          Caso{"300 razones B/C, costos redondeados a 100 UF", 300, 100},
          Caso{"10 razones B/C, costos en UF enteras", 10, 1},
          Caso{"B/C distinta en cada proyecto, costos en UF enteras", 100000, 1}}) {
        std::printf("%s:\n", caso.nombre);
        for (unsigned semilla : {1u, 2u, 3u}) {
            const auto ps = comuna(semilla, 10000, caso.razones, caso.redondeo);
            double total = 0;
            for (const auto& p : ps)
                total += *p.costo;
            const double presupuesto = std::round(total * 0.3 * 10) / 10;
            std::vector<double> tBC, tOpt;
            plan::seleccion::Resultado bc, opt;
            for (int k = 0; k < 7; ++k) {
                QElapsedTimer t;
                t.start();
                bc = plan::seleccion::porBC(ps, presupuesto);
                tBC.push_back(t.nsecsElapsed() / 1e6);
                t.restart();
                opt = plan::seleccion::optima(ps, presupuesto);
                tOpt.push_back(t.nsecsElapsed() / 1e6);
            }
            std::printf(
                "  semilla %u: por B/C %.1f ms (%d proy., resto %lld UF); óptima %.1f ms, "
                "%s, +%.1f UF (+%.3f %%), resto %lld UF\n",
                semilla, mediana(tBC), bc.cantidad,
                static_cast<long long>(plan::seleccion::capacidad(presupuesto) - bc.costo),
                mediana(tOpt), opt.probado ? "probada" : "NO probada",
                opt.beneficioNeto - bc.beneficioNeto,
                100 * (opt.beneficioNeto - bc.beneficioNeto) / bc.beneficioNeto,
                static_cast<long long>(plan::seleccion::capacidad(presupuesto) - opt.costo));
        }
    }
    return 0;
}
