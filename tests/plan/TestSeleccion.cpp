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
        for (qint64 c = qint64(mejor.size()) - 1; c >= w; --c)
            mejor[std::size_t(c)] =
                std::max(mejor[std::size_t(c)], mejor[std::size_t(c - w)] + beneficioNeto(p));
    }
    return mejor.back();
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

    // Without time to prove it, the answer says so, keeps the best set found and its bound.
    void sinTiempoNoSeDaPorProbada() {
        const Proyectos ps{p(1, 6, 3.0), p(2, 5, 2.0), p(3, 5, 2.0)};
        const auto r = plan::seleccion::optima(ps, 10, std::chrono::milliseconds(-1));
        QVERIFY(!r.probado);
        QCOMPARE(r.beneficioNeto, 12.0);
        QCOMPARE(r.cotaSuperior, 16.0);
        const auto conTiempo = plan::seleccion::optima(ps, 10);
        QVERIFY(conTiempo.probado);
        QCOMPARE(conTiempo.beneficioNeto, 12.0);
    }
};

TELPA_PRUEBA(TestSeleccion)
#include "TestSeleccion.moc"
