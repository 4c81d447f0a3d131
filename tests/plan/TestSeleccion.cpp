#include "RegistroPruebas.h"

#include "plan/Seleccion.h"

#include <QTest>

#include <random>

using plan::seleccion::Proyecto;
using Proyectos = std::vector<Proyecto>;
Q_DECLARE_METATYPE(Proyectos)

namespace {

QList<qint64> elegidos(const Proyectos& ps, const plan::seleccion::Resultado& r) {
    QList<qint64> ids;
    for (std::size_t i = 0; i < ps.size(); ++i)
        if (r.elegido[i])
            ids << ps[i].idProyecto;
    std::sort(ids.begin(), ids.end());
    return ids;
}

Proyecto p(qint64 id, std::optional<double> costo, std::optional<double> bc, bool fijo = false) {
    return {id, costo, bc, fijo};
}

// Best net benefit over every subset of the free eligible projects, the fixed ones kept.
double fuerzaBruta(const Proyectos& ps, double presupuesto) {
    using namespace plan::seleccion;
    std::vector<std::size_t> libres;
    qint64 fijo = 0;
    double beneficioFijo = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (ps[i].fijo) {
            fijo += costoEntero(ps[i]);
            beneficioFijo += beneficioNeto(ps[i]);
        } else if (elegibilidad(ps[i]) == Elegibilidad::Elegible) {
            libres.push_back(i);
        }
    }
    double mejor = beneficioFijo;
    for (std::uint32_t m = 0; m < (1u << libres.size()); ++m) {
        qint64 costo = fijo;
        double b = beneficioFijo;
        for (std::size_t k = 0; k < libres.size(); ++k)
            if (m >> k & 1) {
                costo += costoEntero(ps[libres[k]]);
                b += beneficioNeto(ps[libres[k]]);
            }
        if (costo <= capacidad(presupuesto))
            mejor = std::max(mejor, b);
    }
    return mejor;
}

// Best net benefit by the plain programme over every whole UF of the budget.
double programaCompleto(const Proyectos& ps, double presupuesto) {
    using namespace plan::seleccion;
    std::vector<double> mejor(std::size_t(capacidad(presupuesto)) + 1, 0);
    for (const Proyecto& p : ps) {
        if (elegibilidad(p) != Elegibilidad::Elegible)
            continue;
        const qint64 w = costoEntero(p);
        const double b = beneficioNeto(p);
        for (qint64 c = qint64(mejor.size()) - 1; c >= w; --c)
            mejor[std::size_t(c)] = std::max(mejor[std::size_t(c)], mejor[std::size_t(c - w)] + b);
    }
    return mejor.back();
}

__extension__ typedef __int128 Entero;

// Net benefit in units of 2^-52 UF, exact: below B/C 2^10, B/C − 1 is a whole multiple of 2^-52.
Entero exacto(const Proyecto& x) {
    return Entero(std::ldexp(*x.bc - 1, 52)) * plan::seleccion::costoEntero(x);
}

QString texto(Entero v) {
    const bool negativo = v < 0;
    QString t;
    for (Entero a = negativo ? -v : v; t.isEmpty() || a > 0; a /= 10)
        t.prepend(QChar(u'0' + int(a % 10)));
    return negativo ? QStringLiteral("-") + t : t;
}

struct Optimo {
    Entero beneficio = 0;
    qint64 costo = 0;
};

// What the free eligible projects add at best to the fixed ones, exactly, and the least cost
// that reaches it: every subset for a few projects, else the plain programme over each UF of
// the budget (best benefit within c UF, so the least c reaching the optimum is its least cost).
Optimo referencia(const Proyectos& ps, double presupuesto) {
    using namespace plan::seleccion;
    qint64 libre = capacidad(presupuesto);
    for (const Proyecto& x : ps)
        if (x.fijo)
            libre -= costoEntero(x);
    std::vector<std::pair<qint64, Entero>> items;
    for (const Proyecto& x : ps)
        if (!x.fijo && elegibilidad(x) == Elegibilidad::Elegible && costoEntero(x) <= libre)
            items.push_back({costoEntero(x), exacto(x)});
    Optimo mejor;
    if (items.size() <= 20) {
        for (std::uint32_t m = 0; m < (1u << items.size()); ++m) {
            Optimo o;
            for (std::size_t k = 0; k < items.size(); ++k)
                if (m >> k & 1) {
                    o.costo += items[k].first;
                    o.beneficio += items[k].second;
                }
            if (o.costo <= libre && (o.beneficio > mejor.beneficio ||
                                     (o.beneficio == mejor.beneficio && o.costo < mejor.costo)))
                mejor = o;
        }
        return mejor;
    }
    std::vector<Entero> dp(std::size_t(libre) + 1, 0);
    for (const auto& [w, b] : items)
        for (qint64 c = libre; c >= w; --c)
            dp[std::size_t(c)] = std::max(dp[std::size_t(c)], dp[std::size_t(c - w)] + b);
    mejor.beneficio = dp.back();
    while (mejor.costo < libre && dp[std::size_t(mejor.costo)] < mejor.beneficio)
        ++mejor.costo;
    return mejor;
}

// What is wrong with a choice, empty when nothing is: the fixed projects in, only eligible
// ones added, within the budget and, when proven, exactly the optimum at its least cost.
QString fallas(const Proyectos& ps, double presupuesto, const plan::seleccion::Resultado& r,
               const Optimo& ref) {
    using namespace plan::seleccion;
    Entero b = 0;
    qint64 costo = 0, fijos = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (ps[i].fijo) {
            fijos += costoEntero(ps[i]);
            if (!r.elegido[i])
                return QStringLiteral("falta el fijo %1").arg(ps[i].idProyecto);
        } else if (r.elegido[i]) {
            if (elegibilidad(ps[i]) != Elegibilidad::Elegible)
                return QStringLiteral("eligió el no elegible %1").arg(ps[i].idProyecto);
            b += exacto(ps[i]);
            costo += costoEntero(ps[i]);
        }
    }
    if (costo > std::max<qint64>(0, capacidad(presupuesto) - fijos))
        return QStringLiteral("costo %1 sobre el presupuesto").arg(costo);
    if (b > ref.beneficio)
        return QStringLiteral("beneficio %1 sobre el óptimo %2")
            .arg(texto(b), texto(ref.beneficio));
    if (r.probado && (b != ref.beneficio || costo != ref.costo))
        return QStringLiteral("probada con beneficio %1 y costo %2; el óptimo es %3 con costo %4")
            .arg(texto(b))
            .arg(costo)
            .arg(texto(ref.beneficio))
            .arg(ref.costo);
    if (r.probado && r.cotaSuperior != r.beneficioNeto)
        return QStringLiteral("probada con cota %1 distinta del beneficio %2")
            .arg(r.cotaSuperior)
            .arg(r.beneficioNeto);
    // The bound covers the optimum, fixed projects' benefit included.
    double beneficioFijos = 0;
    for (const Proyecto& x : ps)
        if (x.fijo)
            beneficioFijos += beneficioNeto(x);
    const double optimo =
        beneficioFijos + double(std::ldexp(static_cast<long double>(ref.beneficio), -52));
    if (r.cotaSuperior < optimo - 1e-9 * std::max(1.0, std::abs(optimo)) ||
        r.cotaSuperior < r.beneficioNeto)
        return QStringLiteral("cota %1 bajo el óptimo %2 o el beneficio %3")
            .arg(r.cotaSuperior, 0, 'g', 17)
            .arg(optimo, 0, 'g', 17)
            .arg(r.beneficioNeto, 0, 'g', 17);
    return {};
}

enum class Familia {
    NoCorrelacionadas,
    Debiles,
    Fuertes,
    Inversas,
    RazonesIguales,
    CostosGrandes,
    SieteDecimales,
    FijosYNoElegibles,
    Empates,
    EmpatesChicos
};

using Azar = std::mt19937_64;

// Whole number in [a, b], the same on every platform.
qint64 entre(Azar& azar, qint64 a, qint64 b) {
    return a + qint64(azar() % std::uint64_t(b - a + 1));
}

// The knapsack literature's families with costs of 1 to 1 000 UF, profit p as net benefit:
// B/C = 1 + p / cost as a double. Large costs of 10^4 to 10^6 UF share no step. Seven-decimal
// ratios share their first six decimals in groups, so that rounding to six ties them. Ties:
// costs of powers of two and whole net benefits, so that many sets give exactly the same (small
// ones: costs of 1 to 8 UF, net benefits of 1 to 4 UF).
Proyectos generar(Familia f, std::uint64_t semilla, int n) {
    Azar azar(semilla);
    Proyectos ps;
    for (int i = 0; i < n; ++i) {
        qint64 w = entre(azar, 1, 1000), p = 0;
        double bc = 0;
        switch (f) {
        case Familia::NoCorrelacionadas:
        case Familia::FijosYNoElegibles:
            p = entre(azar, 1, 1000);
            break;
        case Familia::Debiles:
            p = std::max<qint64>(1, w + entre(azar, -100, 100));
            break;
        case Familia::Fuertes:
            p = w + 100;
            break;
        case Familia::Inversas:
            p = entre(azar, 1, 1000);
            w = p + 100;
            break;
        case Familia::RazonesIguales:
            bc = 1.35;
            break;
        case Familia::Empates:
            w = qint64(1) << entre(azar, 0, 9);
            p = entre(azar, 1, 40);
            break;
        case Familia::EmpatesChicos:
            w = qint64(1) << entre(azar, 0, 3);
            p = entre(azar, 1, 4);
            break;
        case Familia::CostosGrandes:
            w = entre(azar, 10000, 1000000);
            bc = double(entre(azar, 101, 500)) / 100;
            break;
        case Familia::SieteDecimales:
            // 1.x00000y, 1.x00001y or 1.x00002y: a handful of six-decimal ratios, and a handful
            // of costs, so that many projects tie unless the seventh decimal is read.
            w = 50 * entre(azar, 2, 6);
            bc = double(10000000 + entre(azar, 1, 4) * 1000000 + entre(azar, 0, 2) * 10 +
                        entre(azar, 0, 9)) /
                 1e7;
            break;
        }
        if (bc == 0)
            bc = 1 + double(p) / double(w);
        Proyecto x = ::p(i + 1, double(w), bc);
        if (f == Familia::FijosYNoElegibles) {
            switch (azar() % 10) {
            case 0:
                x.fijo = true;
                break;
            case 1:
                x.bc.reset();
                break;
            case 2:
                x.bc = 1.0 - double(entre(azar, 0, 50)) / 100;
                break;
            case 3:
                x.costo = azar() % 2 ? std::optional<double>() : std::optional<double>(0.0);
                break;
            }
        }
        ps.push_back(x);
    }
    return ps;
}

double costoTotal(const Proyectos& ps) {
    double t = 0;
    for (const Proyecto& x : ps)
        t += x.costo.value_or(0);
    return t;
}

} // namespace

// Choosing the programme under a budget: the B/C order and the proven optimum.
class TestSeleccion : public QObject {
    Q_OBJECT

private slots:
    void casos_data() {
        QTest::addColumn<Proyectos>("proyectos");
        QTest::addColumn<double>("presupuesto");
        QTest::addColumn<QList<qint64>>("porBC");
        QTest::addColumn<QList<qint64>>("optima");

        // 3 (B/C 3) takes 60 of 100; 1 (B/C 2, 50) no longer fits and is skipped; 2 (40) fits.
        QTest::newRow("salta lo que no cabe")
            << Proyectos{p(1, 50, 2.0), p(2, 40, 1.5), p(3, 60, 3.0)} << 100.0
            << QList<qint64>{2, 3} << QList<qint64>{2, 3};
        // Equal B/C: the cheaper first, then the lower number; 9 is dearer, 7 beats 8.
        QTest::newRow("empates") << Proyectos{p(9, 30, 2.0), p(8, 20, 2.0), p(7, 20, 2.0)} << 45.0
                                 << QList<qint64>{7, 8} << QList<qint64>{7, 8};
        // The B/C order fills 60 of 100 and leaves 40 unused; two 50s give 50 + 50 = 100 more.
        QTest::newRow("la óptima gana") << Proyectos{p(1, 60, 2.0), p(2, 50, 1.9), p(3, 50, 1.9)}
                                        << 100.0 << QList<qint64>{1} << QList<qint64>{2, 3};
        // The budget's tenth buys nothing: 100,9 is 100 whole UF.
        QTest::newRow("décimo del presupuesto") << Proyectos{p(1, 101, 3.0), p(2, 100, 2.0)}
                                                << 100.9 << QList<qint64>{2} << QList<qint64>{2};
        // No B/C, B/C of 1 or less, no budget or a zero one: never chosen, never a crash.
        QTest::newRow("no elegibles")
            << Proyectos{p(1, 10, std::nullopt),  p(2, 10, 1.0), p(3, 10, 0.7),
                         p(4, std::nullopt, 5.0), p(5, 0, 5.0),  p(6, 10, 1.2)}
            << 1000.0 << QList<qint64>{6} << QList<qint64>{6};
        // Fixed ticks stay, even one without B/C and even past the budget.
        QTest::newRow("fijos") << Proyectos{p(1, 30, std::nullopt, true), p(2, 60, 3.0),
                                            p(3, 40, 2.0), p(4, 20, 1.5, true)}
                               << 100.0 << QList<qint64>{1, 3, 4} << QList<qint64>{1, 3, 4};
        QTest::newRow("fijos sobre el presupuesto")
            << Proyectos{p(1, 80, 1.1, true), p(2, 30, 1.1, true), p(3, 1, 9.0)} << 100.0
            << QList<qint64>{1, 2} << QList<qint64>{1, 2};
        QTest::newRow("presupuesto cero")
            << Proyectos{p(1, 10, 2.0)} << 0.0 << QList<qint64>{} << QList<qint64>{};
        // Costs in steps of 100 against a budget of 750: 200 + 500 uses 700.
        QTest::newRow("costos en pasos")
            << Proyectos{p(1, 200, 2.0), p(2, 300, 2.0), p(3, 500, 2.0)} << 750.0
            << QList<qint64>{1, 2} << QList<qint64>{1, 3};
        QTest::newRow("todo cabe") << Proyectos{p(1, 10, 2.0), p(2, 10, 3.0)} << 50.0
                                   << QList<qint64>{1, 2} << QList<qint64>{1, 2};
        // Both ratios read 1,100000 to six decimals; the seventh makes 2 the better one.
        QTest::newRow("séptimo decimal") << Proyectos{p(1, 1000, 1.1000001), p(2, 1000, 1.1000004)}
                                         << 1000.0 << QList<qint64>{2} << QList<qint64>{2};
        // 1 + 2 and 3 both give 80 UF of net benefit; 3 costs 80 UF instead of 100.
        QTest::newRow("a igual beneficio, el más barato")
            << Proyectos{p(1, 60, 2.0), p(2, 40, 1.5), p(3, 80, 2.0)} << 100.0
            << QList<qint64>{1, 2} << QList<qint64>{3};
    }
    void casos() {
        QFETCH(Proyectos, proyectos);
        QFETCH(double, presupuesto);
        QFETCH(QList<qint64>, porBC);
        QFETCH(QList<qint64>, optima);
        const auto bc = plan::seleccion::porBC(proyectos, presupuesto);
        QCOMPARE(elegidos(proyectos, bc), porBC);
        const auto opt = plan::seleccion::optima(proyectos, presupuesto);
        QCOMPARE(elegidos(proyectos, opt), optima);
        QVERIFY(opt.probado);
        QCOMPARE(opt.cotaSuperior, opt.beneficioNeto);
    }

    // Small random communes, most ratios shared, some projects fixed or not eligible: the
    // optimum equals the best of all subsets, fits, keeps the fixed ones and is never below
    // the B/C order.
    void optimaContraFuerzaBruta_data() {
        QTest::addColumn<unsigned>("semilla");
        QTest::addColumn<int>("cantidad");
        for (unsigned s : {1u, 2u, 3u, 7u, 11u, 42u, 99u, 123u, 2024u, 31337u})
            QTest::addRow("semilla %u", s) << s << int(6 + s % 9);
        QTest::newRow("muchos iguales") << 5u << 16;
    }
    void optimaContraFuerzaBruta() {
        QFETCH(unsigned, semilla);
        QFETCH(int, cantidad);
        std::mt19937 azar(semilla);
        const double razones[] = {0.9, 1.0, 1.25, 1.5, 1.5, 1.5, 2.0, 2.0, 2.0, 2.0, 3.1};
        Proyectos ps;
        double total = 0;
        for (int i = 0; i < cantidad; ++i) {
            Proyecto x = p(i + 1, double(1 + azar() % 40), razones[azar() % 11], azar() % 8 == 0);
            if (azar() % 12 == 0)
                x.bc.reset();
            if (azar() % 15 == 0)
                x.costo.reset();
            total += x.costo.value_or(0);
            ps.push_back(x);
        }
        for (double fraccion : {0.1, 0.3, 0.55, 0.8}) {
            const double presupuesto = std::round(total * fraccion * 10) / 10;
            const auto opt = plan::seleccion::optima(ps, presupuesto);
            QVERIFY(opt.probado);
            QVERIFY(qAbs(opt.beneficioNeto - fuerzaBruta(ps, presupuesto)) < 1e-6);
            qint64 fijos = 0;
            for (std::size_t i = 0; i < ps.size(); ++i) {
                if (ps[i].fijo) {
                    QVERIFY(opt.elegido[i]);
                    fijos += plan::seleccion::costoEntero(ps[i]);
                }
                if (opt.elegido[i] && !ps[i].fijo)
                    QCOMPARE(plan::seleccion::elegibilidad(ps[i]),
                             plan::seleccion::Elegibilidad::Elegible);
            }
            QVERIFY(opt.costo <= std::max(plan::seleccion::capacidad(presupuesto), fijos));
            QVERIFY(plan::seleccion::porBC(ps, presupuesto).beneficioNeto <=
                    opt.beneficioNeto + 1e-9);
        }
    }

    // Communes of a few hundred projects, so that the core around the break item has to widen
    // and the reductions decide: against the plain programme over every UF of the budget.
    void optimaContraProgramaCompleto_data() {
        QTest::addColumn<unsigned>("semilla");
        QTest::addColumn<int>("razones");
        QTest::addColumn<int>("paso");
        for (unsigned s : {1u, 2u, 3u, 4u, 5u})
            QTest::addRow("semilla %u, 4 razones", s) << s << 4 << 1;
        QTest::newRow("razón por proyecto") << 6u << 1000 << 1;
        QTest::newRow("costos en pasos de 7") << 7u << 5 << 7;
        QTest::newRow("una sola razón") << 8u << 1 << 1;
        // Costs in tens but one of 3 UF: most budgets cannot be filled to the last UF, so the
        // bound is never reached and the proof must come from the reductions.
        QTest::newRow("decenas y una de 3") << 9u << 3 << 10;
        QTest::newRow("decenas y una de 3, una razón") << 10u << 1 << 10;
    }
    void optimaContraProgramaCompleto() {
        QFETCH(unsigned, semilla);
        QFETCH(int, razones);
        QFETCH(int, paso);
        std::mt19937 azar(semilla);
        std::vector<double> bc;
        for (int i = 0; i < razones; ++i)
            bc.push_back(1.05 + double(azar() % 300) / 100);
        Proyectos ps;
        double total = 0;
        for (int i = 0; i < 200; ++i) {
            const double costo =
                paso == 10 && i == 0 ? 3.0 : double(paso * (1 + azar() % (300 / paso)));
            ps.push_back(p(i + 1, costo, bc[azar() % bc.size()]));
            total += costo;
        }
        for (double fraccion : {0.05, 0.3, 0.7}) {
            const double presupuesto = std::round(total * fraccion) + 0.5;
            const auto opt = plan::seleccion::optima(ps, presupuesto);
            QVERIFY(opt.probado);
            QVERIFY(opt.costo <= plan::seleccion::capacidad(presupuesto));
            QVERIFY2(qAbs(opt.beneficioNeto - programaCompleto(ps, presupuesto)) < 1e-6,
                     qPrintable(QStringLiteral("%1 contra %2")
                                    .arg(opt.beneficioNeto)
                                    .arg(programaCompleto(ps, presupuesto))));
        }
    }

    // Without the work to prove it, the answer says so, keeps the best set found and its bound.
    void sinTrabajoNoSeDaPorProbada() {
        const Proyectos ps{p(1, 6, 3.0), p(2, 5, 2.0), p(3, 5, 2.0)};
        const auto r = plan::seleccion::optima(ps, 10, {.maximo = 0});
        QVERIFY(!r.probado);
        QCOMPARE(r.beneficioNeto, 12.0);
        QCOMPARE(r.cotaSuperior, 16.0);
        const auto conTrabajo = plan::seleccion::optima(ps, 10);
        QVERIFY(conTrabajo.probado);
        QCOMPARE(conTrabajo.beneficioNeto, 12.0);
    }

    // Families of the knapsack literature, small enough for an exact reference: the optimum to
    // the last bit, at its least cost, proven; the same set again, and the same projects when
    // they come in another order (as the window and the command may list them). Each also with
    // the bound on the number of projects tried from the first step.
    void familias_data() {
        QTest::addColumn<int>("familia");
        QTest::addColumn<unsigned>("semilla");
        QTest::addColumn<int>("cantidad");
        const struct {
            const char* nombre;
            Familia familia;
            int cantidad;
            std::initializer_list<unsigned> semillas = {1, 2, 3};
        } filas[] = {
            {"no correlacionadas", Familia::NoCorrelacionadas, 120},
            {"débilmente correlacionadas", Familia::Debiles, 120},
            {"fuertemente correlacionadas", Familia::Fuertes, 120},
            {"fuertemente correlacionadas, 400", Familia::Fuertes, 400},
            {"inversas fuertemente correlacionadas", Familia::Inversas, 120},
            {"inversas fuertemente correlacionadas, 400", Familia::Inversas, 400},
            {"razones iguales", Familia::RazonesIguales, 120},
            {"costos grandes sin paso común", Familia::CostosGrandes, 18},
            {"siete decimales", Familia::SieteDecimales, 120},
            {"siete decimales, todos los subconjuntos", Familia::SieteDecimales, 16},
            {"fijos y no elegibles", Familia::FijosYNoElegibles, 120},
            {"empates de beneficio", Familia::Empates, 120},
            {"empates de beneficio, todos los subconjuntos", Familia::Empates, 18},
            // Communes where the first set found at the optimum is not the cheapest one.
            {"empates chicos", Familia::EmpatesChicos, 9, {526, 2454, 4022}},
        };
        for (const auto& f : filas)
            for (unsigned s : f.semillas)
                QTest::addRow("%s, semilla %u", f.nombre, s) << int(f.familia) << s << f.cantidad;
    }
    void familias() {
        QFETCH(int, familia);
        QFETCH(unsigned, semilla);
        QFETCH(int, cantidad);
        using plan::seleccion::optima;
        const Proyectos ps = generar(Familia(familia), semilla, cantidad);
        Proyectos otroOrden = ps;
        std::shuffle(otroOrden.begin(), otroOrden.end(), Azar(semilla));
        for (double fraccion : {0.5, 0.1}) {
            const double presupuesto = std::round(costoTotal(ps) * fraccion);
            const Optimo ref = referencia(ps, presupuesto);
            for (std::uint64_t antes :
                 {plan::seleccion::Esfuerzo{}.antesDeContar, std::uint64_t(0)}) {
                const auto r = optima(ps, presupuesto, {.antesDeContar = antes});
                QVERIFY(r.probado);
                const QString f = fallas(ps, presupuesto, r, ref);
                QVERIFY2(f.isEmpty(), qPrintable(f));
                QCOMPARE(optima(ps, presupuesto, {.antesDeContar = antes}).elegido, r.elegido);
                QCOMPARE(
                    elegidos(otroOrden, optima(otroOrden, presupuesto, {.antesDeContar = antes})),
                    elegidos(ps, r));
            }
        }
    }

    // Many small communes of each family against every subset, with and without the bound on
    // the number of projects from the start.
    void muchasPequenas_data() {
        QTest::addColumn<int>("familia");
        QTest::addColumn<int>("cantidad");
        QTest::newRow("no correlacionadas") << int(Familia::NoCorrelacionadas) << 10;
        QTest::newRow("fuertemente correlacionadas") << int(Familia::Fuertes) << 12;
        QTest::newRow("inversas fuertemente correlacionadas") << int(Familia::Inversas) << 12;
        QTest::newRow("razones iguales") << int(Familia::RazonesIguales) << 10;
        QTest::newRow("siete decimales") << int(Familia::SieteDecimales) << 10;
        QTest::newRow("fijos y no elegibles") << int(Familia::FijosYNoElegibles) << 12;
        QTest::newRow("empates chicos") << int(Familia::EmpatesChicos) << 9;
    }
    void muchasPequenas() {
        QFETCH(int, familia);
        QFETCH(int, cantidad);
        for (unsigned semilla = 1; semilla <= 400; ++semilla) {
            const Proyectos ps = generar(Familia(familia), semilla, cantidad);
            for (double fraccion : {0.5, 0.2}) {
                const double presupuesto = std::round(costoTotal(ps) * fraccion);
                const Optimo ref = referencia(ps, presupuesto);
                for (std::uint64_t antes :
                     {plan::seleccion::Esfuerzo{}.antesDeContar, std::uint64_t(0)}) {
                    const auto r =
                        plan::seleccion::optima(ps, presupuesto, {.antesDeContar = antes});
                    const QString f = fallas(ps, presupuesto, r, ref);
                    QVERIFY2(r.probado && f.isEmpty(),
                             qPrintable(QStringLiteral("semilla %1, %2 %: %3")
                                            .arg(semilla)
                                            .arg(fraccion * 100)
                                            .arg(r.probado ? f : QStringLiteral("sin probar"))));
                }
            }
        }
    }

    // Seven-decimal ratios that tie when read to six: the set best for the six-decimal ratios
    // is worse than the optimum for the ratios as stored, which the choice finds and proves.
    void seisDecimalesNoBastan_data() {
        QTest::addColumn<unsigned>("semilla");
        for (unsigned s : {12u, 41u, 46u, 53u})
            QTest::addRow("semilla %u", s) << s;
    }
    void seisDecimalesNoBastan() {
        QFETCH(unsigned, semilla);
        const Proyectos ps = generar(Familia::SieteDecimales, semilla, 16);
        Proyectos seis = ps;
        for (Proyecto& x : seis)
            x.bc = std::round(*x.bc * 1e6) / 1e6;
        const double presupuesto = std::round(costoTotal(ps) * 0.5);
        const Optimo ref = referencia(ps, presupuesto);
        const auto conSeis = plan::seleccion::optima(seis, presupuesto);
        Entero b = 0;
        for (std::size_t i = 0; i < ps.size(); ++i)
            if (conSeis.elegido[i])
                b += exacto(ps[i]);
        QVERIFY(b < ref.beneficio);
        const auto r = plan::seleccion::optima(ps, presupuesto);
        QVERIFY(r.probado);
        const QString f = fallas(ps, presupuesto, r, ref);
        QVERIFY2(f.isEmpty(), qPrintable(f));
    }

    // Stopped early at either stage, the search says so and keeps a set that fits, no better
    // than the optimum, under a bound no lower than it; the same set every time.
    void sinProbar_data() {
        QTest::addColumn<int>("familia");
        QTest::addColumn<int>("cantidad");
        QTest::addColumn<qulonglong>("maximo");
        QTest::addColumn<qulonglong>("antesDeContar");
        QTest::addColumn<bool>("sinProbar");
        const qulonglong usual = plan::seleccion::Esfuerzo{}.antesDeContar;
        QTest::newRow("no correlacionadas, sin trabajo")
            << int(Familia::NoCorrelacionadas) << 300 << 0ULL << usual << true;
        QTest::newRow("fuertemente correlacionadas, sin trabajo")
            << int(Familia::Fuertes) << 300 << 0ULL << usual << true;
        QTest::newRow("fuertemente correlacionadas, poco trabajo")
            << int(Familia::Fuertes) << 300 << 2000ULL << usual << true;
        QTest::newRow("fuertemente correlacionadas, contando, poco trabajo")
            << int(Familia::Fuertes) << 300 << 2000ULL << 0ULL << true;
        QTest::newRow("inversas, contando, poco trabajo")
            << int(Familia::Inversas) << 300 << 2000ULL << 0ULL << true;
        QTest::newRow("fijos y no elegibles, sin trabajo")
            << int(Familia::FijosYNoElegibles) << 120 << 0ULL << usual << true;
        QTest::newRow("razones iguales, algo de trabajo")
            << int(Familia::RazonesIguales) << 300 << 500ULL << usual << false;
    }
    void sinProbar() {
        QFETCH(int, familia);
        QFETCH(int, cantidad);
        QFETCH(qulonglong, maximo);
        QFETCH(qulonglong, antesDeContar);
        QFETCH(bool, sinProbar);
        const Proyectos ps = generar(Familia(familia), 1, cantidad);
        const double presupuesto = std::round(costoTotal(ps) * 0.5);
        const plan::seleccion::Esfuerzo esfuerzo{maximo, antesDeContar};
        const auto r = plan::seleccion::optima(ps, presupuesto, esfuerzo);
        if (sinProbar)
            QVERIFY(!r.probado);
        const QString f = fallas(ps, presupuesto, r, referencia(ps, presupuesto));
        QVERIFY2(f.isEmpty(), qPrintable(f));
        QCOMPARE(plan::seleccion::optima(ps, presupuesto, esfuerzo).elegido, r.elegido);
    }

    // Ratios and costs too large together for exact integers: the B/C choice, never proven,
    // under a bound.
    void fueraDelCalculoExacto() {
        const Proyectos ps{p(1, 1e12, 1e15), p(2, 1e12, 1 + 0x1p-52), p(3, 5e11, 3.0)};
        const auto r = plan::seleccion::optima(ps, 1.5e12);
        QVERIFY(!r.probado);
        QCOMPARE(r.elegido, plan::seleccion::porBC(ps, 1.5e12).elegido);
        QVERIFY(r.cotaSuperior >= r.beneficioNeto);
    }
};

TELPA_PRUEBA(TestSeleccion)
#include "TestSeleccion.moc"
