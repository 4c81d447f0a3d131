// Choosing a commune's programme under a budget: the B/C order and the proven optimum.
// First 10 000 projects whose ratios come from a few hundred typical cases (thousands of
// projects share each one). Then families of instances of 1 000, 10 000 and 100 000 projects,
// each with a budget of half and of 5 % of their total cost: time, whether proven, states the
// search examined. With `cbc` (package coinor-cbc) on the PATH each instance is also written
// as an LP file and solved by it, to compare its time and check that both optima are equal.
// Last, a commune no amount of work proves, to show how long the search takes to give up.
// Usage: bench_seleccion [--solo-familias] [--sin-cbc] [--hasta N] [--familia TEXTO]
//                        [--semillas N]
#include "plan/Seleccion.h"
#include "Medicion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

using plan::seleccion::Proyecto;
using Proyectos = std::vector<Proyecto>;

namespace {

// Builds n projects with ids 1..n. B/C values are drawn uniformly in 0.7–4.5, rounded to two
// decimals, and `razones` of them are kept; each project takes one by modulo. Costs are
// log-uniform between 300 and 40 000, rounded to a multiple of `redondeo` and kept at least
// `redondeo`. With redondeo 100, a draw of 349 becomes 300 and a draw of 40 becomes 100.
Proyectos comuna(unsigned semilla, int n, int razones, int redondeo) {
    std::mt19937 azar(semilla);
    std::vector<double> bc;
    std::uniform_real_distribution<double> r(0.7, 4.5);
    for (int i = 0; i < razones; ++i)
        bc.push_back(std::round(r(azar) * 100) / 100);
    std::uniform_real_distribution<double> logCosto(std::log(300.0), std::log(40000.0));
    Proyectos ps;
    for (int i = 0; i < n; ++i) {
        double costo = std::round(std::exp(logCosto(azar)) / redondeo) * redondeo;
        ps.push_back({i + 1, std::max(costo, double(redondeo)), bc[azar() % bc.size()], false});
    }
    return ps;
}

// For each case and each of three seeds, times porBC and optima seven times on the same instance
// and prints both medians. The "resto" is the capacity minus the cost each set uses, and the gain
// of the optimum is also given as a percentage of the B/C set's net benefit.
void realistas() {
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
            // The budget is rounded to one decimal: a total of 1 234 567 gives 370 370.1.
            const double presupuesto = std::round(total * 0.3 * 10) / 10;
            std::vector<double> tBC, tOpt;
            plan::seleccion::Resultado bc, opt;
            // Only the timings of the seven runs are kept; the printed sets are those of the last
            // run.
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
}

// ---------------------------------------------------------------------------------------------
// Families. Profit p and cost w as in the knapsack literature, B/C = 1 + p / w as a double: the
// exact net benefit is then (B/C − 1) × w of that double.

using Azar = std::mt19937_64;

// Whole number in [a, b], the same on every platform.
std::int64_t entre(Azar& azar, std::int64_t a, std::int64_t b) {
    // Works by a modulo on the raw 64-bit draw instead of a standard distribution, whose output
    // differs between standard libraries. entre(z, 1, 10) is 1 + draw % 10.
    return a + std::int64_t(azar() % std::uint64_t(b - a + 1));
}

// The top 53 bits of the draw, scaled by 2^-53, give a fraction in [0, 1), so the result lies in
// [a, b).
double real(Azar& azar, double a, double b) {
    return a + (b - a) * double(azar() >> 11) * 0x1p-53;
}

constexpr std::int64_t kR = 10000; // data range of the classic families (costs 1 to 10 000 UF)

// Id i + 1 and the whole cost stored as a double; B/C is passed as given.
Proyecto proyecto(int i, std::int64_t w, double bc) {
    return {i + 1, double(w), bc, false};
}

// The pair from `par` is (cost w, profit p), and B/C is stored as 1 + p / w. For w = 2000 and p =
// 3000 that gives 2.5, and (2.5 − 1) × 2000 returns the profit.
Proyectos porPerfil(int n, Azar& azar,
                    const std::function<std::pair<std::int64_t, std::int64_t>(Azar&)>& par) {
    Proyectos ps;
    for (int i = 0; i < n; ++i) {
        const auto [w, p] = par(azar);
        ps.push_back(proyecto(i, w, 1 + double(p) / double(w)));
    }
    return ps;
}

// Skips the header line and takes the sixth comma-separated field of each line, keeping only the
// fields that parse as numbers. If the file cannot be opened, the list comes back empty.
std::vector<double> razonesTabla() {
    std::vector<double> bc;
    QFile f(QStringLiteral(TELPA_DIR_FUENTES "/data/IndicesModificados.csv"));
    if (!f.open(QIODevice::ReadOnly))
        return bc;
    QTextStream t(&f);
    t.readLine();
    while (!t.atEnd()) {
        const QStringList c = t.readLine().split(QLatin1Char(','));
        bool ok = false;
        const double v = c.value(5).toDouble(&ok);
        if (ok)
            bc.push_back(v);
    }
    return bc;
}

// The same log-uniform 300–40 000 cost range as comuna, but drawn through `real` so it is
// reproducible across platforms.
double costoRealista(Azar& azar) {
    return std::exp(real(azar, std::log(300.0), std::log(40000.0)));
}

// A named generator that builds n projects from the given random engine.
struct Familia {
    const char* nombre;
    std::function<Proyectos(int, Azar&)> generar;
};

std::vector<Familia> familias() {
    // Static, so the CSV is read once per process however many times familias() is called.
    static const std::vector<double> tabla = razonesTabla();
    return {
        {"no correlacionadas (costo y beneficio 1..10 000)",
         [](int n, Azar& a) {
             return porPerfil(n, a, [](Azar& z) {
                 return std::pair{entre(z, 1, kR), entre(z, 1, kR)};
             });
         }},
        {"débilmente correlacionadas (beneficio = costo ± 1 000)",
         [](int n, Azar& a) {
             return porPerfil(n, a, [](Azar& z) {
                 const std::int64_t w = entre(z, 1, kR);
                 // The profit is the cost plus a draw in ±1000, but never below 1.
                 return std::pair{w, std::max<std::int64_t>(1, w + entre(z, -kR / 10, kR / 10))};
             });
         }},
        {"fuertemente correlacionadas (beneficio = costo + 1 000)",
         [](int n, Azar& a) {
             return porPerfil(n, a, [](Azar& z) {
                 const std::int64_t w = entre(z, 1, kR);
                 return std::pair{w, w + kR / 10};
             });
         }},
        {"inversas fuertemente correlacionadas (costo = beneficio + 1 000)",
         [](int n, Azar& a) {
             return porPerfil(n, a, [](Azar& z) {
                 const std::int64_t p = entre(z, 1, kR);
                 // The cost exceeds the profit by 1000, so B/C stays below 2: p = 1000 gives w =
                 // 2000 and B/C 1.5.
                 return std::pair{p + kR / 10, p};
             });
         }},
        {"razones iguales (suma de subconjuntos, B/C 1,35)",
         [](int n, Azar& a) {
             Proyectos ps;
             for (int i = 0; i < n; ++i)
                 ps.push_back(proyecto(i, entre(a, 1, kR), 1.35));
             return ps;
         }},
        {"costos grandes sin paso común (10^4..10^6 UF, B/C de dos decimales)",
         [](int n, Azar& a) {
             Proyectos ps;
             for (int i = 0; i < n; ++i)
                 ps.push_back(
                     proyecto(i, entre(a, 10000, 1000000), double(entre(a, 101, 500)) / 100));
             return ps;
         }},
        {"realistas (B/C de la tabla de indicadores, costos x 100)",
         [](int n, Azar& a) {
             Proyectos ps;
             for (int i = 0; i < n; ++i) {
                 // A uniformly chosen row of the indicator table gives the B/C; the cost is
                 // multiplied by 100 and rounded to a whole number.
                 const double bc = tabla[std::size_t(entre(a, 0, qint64(tabla.size()) - 1))];
                 ps.push_back(proyecto(i, std::llround(costoRealista(a) * 100), bc));
             }
             return ps;
         }},
        {"B/C de siete decimales",
         [](int n, Azar& a) {
             Proyectos ps;
             for (int i = 0; i < n; ++i) {
                 // B/C between 1 and 5, drawn as an integer over 10^7, so it carries seven
                 // decimals.
                 const double bc = double(entre(a, 10000000, 50000000)) / 1e7;
                 ps.push_back(proyecto(i, std::llround(costoRealista(a)), bc));
             }
             return ps;
         }},
    };
}

// Net benefit of a set, summed in long double so that sets equal to the last bit compare equal.
long double valor(const Proyectos& ps, const std::vector<bool>& elegido) {
    // Adds (B/C − 1) × cost over the chosen projects; `elegido` needs one entry per project.
    long double v = 0;
    for (std::size_t i = 0; i < ps.size(); ++i)
        if (elegido[i])
            v += static_cast<long double>(*ps[i].bc - 1) * static_cast<long double>(*ps[i].costo);
    return v;
}

// CBC's own time limit: past it, it reports the best set it found, unproven.
constexpr int kSegundosCbc = 60;

// `ok` holds only when CBC's status line starts with "Optimal". `estado` holds that status line or
// an error message. `elegido` stays empty unless a solution file was read.
struct Cbc {
    bool ok = false;
    double ms = 0;
    QString estado;
    std::vector<bool> elegido;
};

// The instance as an LP file, solved by CBC to a zero gap (or its time limit); its chosen set
// read back.
Cbc resolverCbc(const QString& cbc, const QTemporaryDir& dir, const Proyectos& ps,
                double presupuesto) {
    Cbc r;
    // The capacity and the costs use the same whole-number conversion as the selection itself, so
    // both solvers see the same instance.
    const qint64 cap = plan::seleccion::capacidad(presupuesto);
    const QString lp = dir.filePath(QStringLiteral("mochila.lp"));
    const QString sol = dir.filePath(QStringLiteral("solucion.txt"));
    QSaveFile f(lp);
    if (!f.open(QIODevice::WriteOnly)) {
        r.estado = QStringLiteral("no se pudo escribir %1").arg(lp);
        return r;
    }
    QByteArray obj = "Maximize\n obj:", res = "Subject To\n c1:", bin = "Binary\n";
    for (std::size_t i = 0; i < ps.size(); ++i) {
        // Projects that are not eligible, or that cost more than the whole capacity, are left out
        // of the LP; such a project can never be chosen.
        const qint64 w = plan::seleccion::costoEntero(ps[i]);
        if (plan::seleccion::elegibilidad(ps[i]) != plan::seleccion::Elegibilidad::Elegible ||
            w > cap)
            continue;
        // Each variable is named x plus the project's index, so the solution file can be mapped
        // back to `ps` by parsing that name.
        const QByteArray x = "x" + QByteArray::number(qulonglong(i));
        // The objective coefficient is written with 17 significant digits, enough to round-trip a
        // double exactly.
        obj += " + " + QByteArray::number((*ps[i].bc - 1) * double(w), 'g', 17) + " " + x;
        res += " + " + QByteArray::number(w) + " " + x;
        bin += " " + x + "\n";
        // A line break after every eighth term keeps the LP's objective and constraint lines
        // short.
        if (i % 8 == 7) {
            obj += "\n";
            res += "\n";
        }
    }
    // Assembles the sections in LP order: objective, one capacity constraint, binaries, End.
    f.write(obj + "\n" + res + " <= " + QByteArray::number(cap) + "\n" + bin + "End\n");
    // QSaveFile writes the file only on commit, so CBC never reads a half-written LP.
    if (!f.commit()) {
        r.estado = QStringLiteral("no se pudo escribir %1").arg(lp);
        return r;
    }
    // An old solution file is removed, so a run that writes none is reported as such instead of
    // reading the previous instance's answer.
    QFile::remove(sol);
    QProcess p;
    QElapsedTimer t;
    t.start();
    // CBC's arguments set its time limit, require zero relative and absolute gap, solve, and write
    // the solution to `sol`.
    p.start(cbc, {lp, QStringLiteral("-sec"), QString::number(kSegundosCbc),
                  QStringLiteral("-ratioGap"), QStringLiteral("0"), QStringLiteral("-allowableGap"),
                  QStringLiteral("0"), QStringLiteral("-solve"), QStringLiteral("-solu"), sol});
    // Waits three times CBC's own limit, 180 s, before killing it; the timing includes starting
    // the process.
    if (!p.waitForFinished(3 * 1000 * kSegundosCbc)) {
        p.kill();
        p.waitForFinished();
        r.estado = QStringLiteral("CBC no terminó");
        return r;
    }
    r.ms = t.nsecsElapsed() / 1e6;
    QFile s(sol);
    if (!s.open(QIODevice::ReadOnly)) {
        r.estado = QStringLiteral("CBC no dejó solución");
        return r;
    }
    QTextStream ts(&s);
    // The first line of the solution file is CBC's status.
    r.estado = ts.readLine().simplified();
    r.elegido.assign(ps.size(), false);
    while (!ts.atEnd()) {
        const QStringList c = ts.readLine().simplified().split(QLatin1Char(' '));
        // Solution lines with a variable name starting with x in the second field and a value
        // above 0.5 in the third mark that project as chosen.
        if (c.size() >= 3 && c[1].startsWith(QLatin1Char('x')) && c[2].toDouble() > 0.5)
            r.elegido[c[1].mid(1).toULongLong()] = true;
    }
    r.ok = r.estado.startsWith(QLatin1String("Optimal"));
    return r;
}

// The slowest median per size. It starts at −1 so that the first measurement always replaces it.
struct Peor {
    double ms = -1;
    QString que;
};

bool familiasConCbc(bool usarCbc, int hasta, const QString& filtro, int semillas) {
    // An empty path turns off every comparison with CBC below.
    const QString cbc = usarCbc ? QStandardPaths::findExecutable(QStringLiteral("cbc")) : QString();
    QTemporaryDir dir;
    std::printf("\nFamilias: presupuesto = 50 %% y 5 %% del costo total; %s\n",
                cbc.isEmpty() ? "sin CBC (no está en el PATH o --sin-cbc)"
                              : "contra CBC (brecha 0), tiempo de CBC / tiempo propio");
    bool todas = true, iguales = true;
    Peor peor[3];
    const int tamanos[] = {1000, 10000, 100000};
    // Targets passed to informar for each size, in the same order as tamanos.
    const double metas[] = {0, 100, 1000};
    for (const Familia& fam : familias()) {
        // --familia keeps only the families whose name contains the given text.
        if (!filtro.isEmpty() && !QString::fromUtf8(fam.nombre).contains(filtro))
            continue;
        std::printf("%s:\n", fam.nombre);
        for (int t = 0; t < 3; ++t) {
            const int n = tamanos[t];
            if (n > hasta)
                continue;
            for (int s = 1; s <= semillas; ++s)
                for (double fraccion : {0.5, 0.05}) {
                    // The engine is seeded from n and s inside the budget loop, so the 50 % and 5
                    // % runs get identical projects, and every instance can be reproduced.
                    Azar azar(std::uint64_t(n) * 1000 + std::uint64_t(s));
                    const Proyectos ps = fam.generar(n, azar);
                    double total = 0;
                    for (const Proyecto& p : ps)
                        total += *p.costo;
                    const double presupuesto = std::round(total * fraccion);
                    // Fewer repetitions at 100 000 projects; the median is still taken.
                    const int veces = n >= 100000 ? 3 : 5;
                    std::vector<double> ms;
                    plan::seleccion::Resultado r, primero;
                    bool estable = true;
                    for (int k = 0; k < veces; ++k) {
                        QElapsedTimer reloj;
                        reloj.start();
                        r = plan::seleccion::optima(ps, presupuesto);
                        ms.push_back(reloj.nsecsElapsed() / 1e6);
                        if (k == 0)
                            primero = r;
                        // `estable` stays true only if every repetition chooses the same set as
                        // the first.
                        estable &= r.elegido == primero.elegido;
                    }
                    const double med = mediana(ms);
                    // The B/C order is run once to report how much the optimum gains over it.
                    const auto bc = plan::seleccion::porBC(ps, presupuesto);
                    std::printf("  %6d proy., semilla %d, %2.0f %%: %8.1f ms, %s, %11llu estados, "
                                "+%.1f UF sobre B/C%s",
                                n, s, fraccion * 100, med, r.probado ? "probada   " : "NO PROBADA",
                                static_cast<unsigned long long>(r.estados),
                                r.beneficioNeto - bc.beneficioNeto,
                                estable ? "" : ", CAMBIA ENTRE CORRIDAS");
                    // A single unproven or unstable instance makes the run fail.
                    todas &= r.probado && estable;
                    if (med > peor[t].ms)
                        peor[t] = {med, QStringLiteral("%1, semilla %2, %3 %")
                                            .arg(QString::fromUtf8(fam.nombre))
                                            .arg(s)
                                            .arg(fraccion * 100)};
                    if (!cbc.isEmpty()) {
                        const Cbc c = resolverCbc(cbc, dir, ps, presupuesto);
                        // `elegido` is empty when CBC failed before a solution was read, so only
                        // its status is printed.
                        if (c.elegido.empty()) {
                            std::printf("; CBC: %s", qPrintable(c.estado));
                        } else {
                            const long double propio = valor(ps, r.elegido);
                            const long double suyo = valor(ps, c.elegido);
                            // The tolerance is relative, 10^-9 of the larger of 1 and the own
                            // value: an own value of 10^6 allows 10^-3.
                            const long double tol = 1e-9L * std::max(1.0L, std::fabs(propio));
                            const char* cmp = std::fabs(propio - suyo) <= tol ? "mismo valor"
                                              : propio > suyo                 ? "mejor que CBC"
                                                                              : "PEOR QUE CBC";
                            // `iguales` turns false only when CBC's set is worth more than the own
                            // set by more than the tolerance; a better own set does not count
                            // against it.
                            iguales &= propio >= suyo - tol;
                            std::printf("; CBC %.0f ms (x%.1f), %s%s", c.ms, c.ms / med, cmp,
                                        c.ok ? ""
                                             : qPrintable(QStringLiteral(" (") + c.estado +
                                                          QStringLiteral(")")));
                        }
                    }
                    std::printf("\n");
                    // Flushed after each instance so that progress shows while long instances run.
                    std::fflush(stdout);
                }
        }
    }
    std::printf("\nLa más lenta por tamaño:\n");
    for (int t = 0; t < 3; ++t)
        if (peor[t].ms >= 0) {
            // The label is built with snprintf because informar takes a C string.
            char que[64];
            std::snprintf(que, sizeof que, "  %d proyectos", tamanos[t]);
            informar(que, peor[t].ms, metas[t]);
            std::printf("    (%s)\n", qPrintable(peor[t].que));
        }
    std::printf("%s\n", todas ? "Todas probadas y estables entre corridas."
                              : "HAY INSTANCIAS SIN PROBAR O QUE CAMBIAN ENTRE CORRIDAS.");
    if (!cbc.isEmpty())
        std::printf("%s\n", iguales ? "Ningún óptimo de CBC supera al propio."
                                    : "CBC ENCONTRÓ UN CONJUNTO MEJOR.");
    // The run succeeds only if every instance was proven, stable, and not beaten by CBC.
    return todas && iguales;
}

// Equal ratios, costs in multiples of 3 UF but one of 1 UF, a budget 2 above a multiple of 3:
// the budget cannot be filled, and with every ratio equal no bound tells which sum comes
// closest, so the search stops at its work limit with a bound 1 UF of cost above its set.
void sinPruebaPosible() {
    Azar azar(7);
    Proyectos ps;
    double total = 0;
    for (int i = 0; i < 3000; ++i) {
        // The first project costs 1 UF and the rest cost multiples of 3 from 3 to 300, so any
        // set's cost is 0 or 1 modulo 3.
        const std::int64_t w = i == 0 ? 1 : 3 * entre(azar, 1, 100);
        ps.push_back(proyecto(i, w, 1.35));
        total += double(w);
    }
    // The budget is 2 modulo 3, so it can never be filled exactly. With a total of 300 001, it is
    // 3 × 50 000 + 2 = 150 002, and the best reachable cost is 150 001.
    const double presupuesto = 3 * std::round(total / 6) + 2;
    QElapsedTimer t;
    t.start();
    const auto r = plan::seleccion::optima(ps, presupuesto);
    const double ms = t.nsecsElapsed() / 1e6;
    // The limit printed is the `maximo` of a default-constructed Esfuerzo.
    std::printf("\nSin prueba posible (3 000 proyectos de B/C 1,35, costos múltiplos de 3 UF salvo "
                "uno):\n  %.1f ms, %s, %llu estados (tope %llu), beneficio %.2f UF, cota %.2f UF\n",
                ms, r.probado ? "probada" : "no probada",
                static_cast<unsigned long long>(r.estados),
                static_cast<unsigned long long>(plan::seleccion::Esfuerzo{}.maximo),
                r.beneficioNeto, r.cotaSuperior);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument that follows the option, or the default when the option is absent or is
    // the last argument; i > 0 skips the program name.
    const auto valorDe = [&](const char* opcion, const QString& omision) {
        const qsizetype i = args.indexOf(QLatin1String(opcion));
        return i > 0 && i + 1 < args.size() ? args.at(i + 1) : omision;
    };
    if (!args.contains(QStringLiteral("--solo-familias")))
        realistas();
    // A non-numeric --hasta gives 0, which skips every size. --semillas 0 runs no instance.
    const bool ok = familiasConCbc(!args.contains(QStringLiteral("--sin-cbc")),
                                   valorDe("--hasta", QStringLiteral("100000")).toInt(),
                                   valorDe("--familia", QString()),
                                   valorDe("--semillas", QStringLiteral("1")).toInt());
    if (!args.contains(QStringLiteral("--solo-familias")))
        sinPruebaPosible();
    // The exit code reflects only the family comparison; realistas and sinPruebaPosible only
    // print.
    return ok ? 0 : 1;
}
