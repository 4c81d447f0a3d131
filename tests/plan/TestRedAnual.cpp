/*
 * Checks the yearly network figures against a seven-inspection network worked out by hand. `red()`
 * builds the inspections and then reverses them, so `calcular` cannot depend on input order.
 * `parte()` finds one part of an `EstadoAno` by group and name. The data-driven slots compare
 * section counts, length, area and share, then the programmed, pending and executed money per
 * year. Two further checks cover the CSV of a single year and an empty input.
 */
#include "RegistroPruebas.h"

#include "plan/RedAnual.h"

#include <QTest>

#include <algorithm>

// The network's figures per year against a small network worked by hand.
class TestRedAnual : public QObject {
    Q_OBJECT

    using Inspeccion = plan::red::Inspeccion;

    // Builds one `Inspeccion` from literal values and parses `fecha` as an ISO date.
    // `anoEjecucion` and `costoReal` keep their defaults here; `red()` sets them only on the first
    // row.
    static Inspeccion inspeccion(qint64 id, qint64 tramo, int ano, const QString& fecha,
                                 const QString& pavimento, double largo, double ancho,
                                 std::optional<double> p, const QString& accion,
                                 std::optional<double> presupuesto, bool programado) {
        Inspeccion i;
        i.idProyecto = id;
        i.idTramo = tramo;
        i.ano = ano;
        i.fecha = QDate::fromString(fecha, Qt::ISODate);
        i.pavimento = pavimento;
        i.largo = largo;
        i.ancho = ancho;
        i.p = p;
        i.accion = accion;
        i.presupuesto = presupuesto;
        i.programado = programado;
        return i;
    }

    // Section 1 repaved in 2026 and inspected again in 2027; section 2 left since 2026; 3 new
    // in 2027 at P 1,5 exactly; 4 without a result; 5 inspected twice in 2027, the later
    // inspection superseding the earlier one's tick.
    static QList<Inspeccion> red() {
        // Worked areas are length times width: section 1 gives 100×7=700 m², section 2 gives
        // 200×10=2000, section 4 gives 150×8=1200, section 3 gives 50×6=300 and section 5 gives
        // 10×10=100.
        const QString asf = QStringLiteral("ASFALTO"), hor = QStringLiteral("HORMIGÓN");
        QList<Inspeccion> r{
            inspeccion(1, 1, 2026, "2026-03-10", asf, 100, 7, 1.2, "REPAVIMENTACIÓN", 1000, true),
            inspeccion(2, 2, 2026, "2026-03-11", hor, 200, 10, 2.2, "REEMPLAZO DE LOSAS", 300,
                       false),
            inspeccion(4, 4, 2026, "2026-03-12", asf, 150, 8, std::nullopt, {}, std::nullopt,
                       false),
            inspeccion(10, 1, 2027, "2027-04-01", asf, 100, 7, 3.4, "SELLO ASFÁLTICO", 50, false),
            inspeccion(11, 3, 2027, "2027-04-02", asf, 50, 6, 1.5, "RECAPADO ASFÁLTICO", 200, true),
            inspeccion(13, 5, 2027, "2027-05-01", asf, 10, 10, 2.7, "SELLO ASFÁLTICO", 20, false),
            inspeccion(12, 5, 2027, "2027-03-01", asf, 10, 10, 1.0, "REPAVIMENTACIÓN", 80, true),
        };
        // Only section 1's 2026 repaving is executed. This gives the single 2026 execution of 950
        // UF, and 2027 has none.
        r[0].anoEjecucion = 2026;
        r[0].costoReal = 950;
        // The order read is no order the figures depend on.
        std::reverse(r.begin(), r.end());
        return r;
    }

    // "Red" returns the whole-year total. "Condicion" returns `sinP` or searches `porClase`. Any
    // other group searches `porPavimento` when it is "Pavimento" and `porAccion` otherwise.
    // Returns null when no part has the name, which `partes` reads as the part being absent from
    // the year.
    static const plan::red::Parte* parte(const plan::red::EstadoAno& a, const QString& grupo,
                                         const QString& nombre) {
        if (grupo == QLatin1String("Red"))
            return &a.total;
        if (grupo == QLatin1String("Condicion")) {
            if (nombre == QLatin1String("Sin P"))
                return &a.sinP;
            for (const plan::red::Parte& p : a.porClase)
                if (p.nombre == nombre)
                    return &p;
        }
        for (const plan::red::Parte& p :
             grupo == QLatin1String("Pavimento") ? a.porPavimento : a.porAccion)
            if (p.nombre == nombre)
                return &p;
        return nullptr;
    }

private slots:
    // Rows sit on each side of the 1,5, 2,0 and 3,0 limits, so the check catches a limit that
    // moves from inclusive to exclusive. 1,49 maps to "Muy malo" and 1,5 maps to "Malo".
    void claseDeP_data() {
        QTest::addColumn<double>("p");
        QTest::addColumn<QString>("clase");
        QTest::newRow("0") << 0.0 << "Muy malo";
        QTest::newRow("1,49") << 1.49 << "Muy malo";
        QTest::newRow("1,5") << 1.5 << "Malo";
        QTest::newRow("1,99") << 1.99 << "Malo";
        QTest::newRow("2,0") << 2.0 << "Regular";
        QTest::newRow("2,5") << 2.5 << "Bueno";
        QTest::newRow("3,0") << 3.0 << "Muy bueno";
        QTest::newRow("5,0") << 5.0 << "Muy bueno";
    }
    void claseDeP() {
        QFETCH(double, p);
        QFETCH(QString, clase);
        QCOMPARE(plan::red::nombreClase(plan::red::claseDeP(p)), clase);
    }

    void partes_data() {
        QTest::addColumn<int>("ano");
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("tramos");
        QTest::addColumn<double>("largo");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("participacion");
        // 2026: sections 1, 2 and 4; 450 m, 3 900 m².
        QTest::newRow("2026 red") << 2026 << "Red"
                                  << "Total" << 3 << 450.0 << 3900.0 << 1.0;
        // Asphalt in 2026 is sections 1 and 4: 100+150=250 m and 700+1200=1900 m². The share is by
        // length, 250/450.
        QTest::newRow("2026 asfalto") << 2026 << "Pavimento"
                                      << "ASFALTO" << 2 << 250.0 << 1900.0 << 250.0 / 450;
        QTest::newRow("2026 hormigón") << 2026 << "Pavimento"
                                       << "HORMIGÓN" << 1 << 200.0 << 2000.0 << 200.0 / 450;
        QTest::newRow("2026 muy malo") << 2026 << "Condicion"
                                       << "Muy malo" << 1 << 100.0 << 700.0 << 100.0 / 450;
        // An empty class is still listed with zeros, so `parte` returns a part here and does not
        // return null.
        QTest::newRow("2026 malo") << 2026 << "Condicion"
                                   << "Malo" << 0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("2026 regular") << 2026 << "Condicion"
                                      << "Regular" << 1 << 200.0 << 2000.0 << 200.0 / 450;
        // Section 4 has no P, so it counts under "Sin P" and not in any class. It also has no
        // action, so it is counted as "Sin resultado" as well.
        QTest::newRow("2026 sin P") << 2026 << "Condicion"
                                    << "Sin P" << 1 << 150.0 << 1200.0 << 150.0 / 450;
        QTest::newRow("2026 sin resultado")
            << 2026 << "Accion"
            << "Sin resultado" << 1 << 150.0 << 1200.0 << 150.0 / 450;
        QTest::newRow("2026 repavimentación")
            << 2026 << "Accion"
            << "REPAVIMENTACIÓN" << 1 << 100.0 << 700.0 << 100.0 / 450;
        // 2027: section 2 as 2026 left it, 1 and 5 by their latest inspection, 3 new.
        QTest::newRow("2027 red") << 2027 << "Red"
                                  << "Total" << 5 << 510.0 << 4300.0 << 1.0;
        QTest::newRow("2027 muy malo") << 2027 << "Condicion"
                                       << "Muy malo" << 0 << 0.0 << 0.0 << 0.0;
        // Section 3's P of exactly 1,5 falls in "Malo", so the lower limit is inclusive.
        QTest::newRow("2027 malo (1,5)") << 2027 << "Condicion"
                                         << "Malo" << 1 << 50.0 << 300.0 << 50.0 / 510;
        QTest::newRow("2027 regular, de 2026") << 2027 << "Condicion"
                                               << "Regular" << 1 << 200.0 << 2000.0 << 200.0 / 510;
        // Section 5's 2027-05-01 inspection (P 2,7) wins over its 2027-03-01 one (P 1,0), although
        // the earlier one comes later in the list before it is reversed.
        QTest::newRow("2027 bueno, la última del año")
            << 2027 << "Condicion"
            << "Bueno" << 1 << 10.0 << 100.0 << 10.0 / 510;
        QTest::newRow("2027 muy bueno") << 2027 << "Condicion"
                                        << "Muy bueno" << 1 << 100.0 << 700.0 << 100.0 / 510;
        // Sections 1 and 5 both end 2027 with a seal: 100+10=110 m and 700+100=800 m².
        QTest::newRow("2027 sello asfáltico")
            << 2027 << "Accion"
            << "SELLO ASFÁLTICO" << 2 << 110.0 << 800.0 << 110.0 / 510;
        // The value -1 marks a part that must be missing. Section 5's superseded repaving leaves
        // no 2027 action by that name.
        QTest::newRow("2027 sin repavimentación") << 2027 << "Accion"
                                                  << "REPAVIMENTACIÓN" << -1 << 0.0 << 0.0 << 0.0;
    }
    void partes() {
        QFETCH(int, ano);
        QFETCH(QString, grupo);
        QFETCH(QString, nombre);
        QFETCH(int, tramos);
        QFETCH(double, largo);
        QFETCH(double, area);
        QFETCH(double, participacion);
        // The network is rebuilt for each row, so rows share no state.
        const plan::red::EstadoRed e = plan::red::calcular(red());
        // The input holds only the years 2026 and 2027.
        QCOMPARE(e.anos.size(), 2);
        const plan::red::EstadoAno* a = e.ano(ano);
        QVERIFY(a);
        const plan::red::Parte* p = parte(*a, grupo, nombre);
        if (tramos < 0) { // absent from the year
            QVERIFY(!p);
            return;
        }
        QVERIFY(p);
        QCOMPARE(p->tramos, tramos);
        QCOMPARE(p->largo, largo);
        QCOMPARE(p->area, area);
        // The share is a quotient such as 250/450, so it is compared with a tolerance and not
        // exactly.
        QVERIFY(qAbs(p->participacion - participacion) < 1e-12);
    }

    void programadoYPendiente_data() {
        QTest::addColumn<int>("ano");
        QTest::addColumn<int>("programados");
        QTest::addColumn<double>("programadoUF");
        QTest::addColumn<int>("pendientes");
        QTest::addColumn<double>("pendienteUF");
        QTest::addColumn<int>("ejecutadas");
        QTest::addColumn<double>("costoReal");
        // In 2026, section 1 is programmed (1000). Section 2 is pending (300, not programmed).
        // Section 4 has no budget and so adds nothing.
        QTest::newRow("2026") << 2026 << 1 << 1000.0 << 1 << 300.0 << 1 << 950.0;
        // Section 2's 2026 budget is no 2027 backlog; section 5's earlier tick was superseded.
        QTest::newRow("2027") << 2027 << 1 << 200.0 << 2 << 70.0 << 0 << 0.0;
    }
    void programadoYPendiente() {
        QFETCH(int, ano);
        const plan::red::EstadoAno* a = plan::red::calcular(red()).ano(ano);
        QVERIFY(a);
        QTEST(a->programados, "programados");
        QTEST(a->programadoUF, "programadoUF");
        QTEST(a->pendientes, "pendientes");
        QTEST(a->pendienteUF, "pendienteUF");
        QTEST(a->ejecutadas, "ejecutadas");
        QTEST(a->costoRealUF, "costoReal");
    }

    // The CSV of one year: its heading, its parts, the money lines; no other year.
    void csvDeUnAno() {
        // Only 2026 is asked for, so the text must hold no 2027 lines.
        const QString t = plan::red::textoCsvRed(plan::red::calcular(red()), 2026);
        const QStringList lineas = t.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lineas.first(),
                 QStringLiteral("Ano;Grupo;Nombre;Tramos;Largo;Area;Porcentaje;UF"));
        QVERIFY(lineas.contains(QStringLiteral("2026;Red;Total;3;450;3900;100;")));
        // The percentage is 100/450 = 22,22…%, written with one decimal and a comma.
        // Area-and-length lines leave the UF column empty, while money lines leave the length
        // columns empty.
        QVERIFY(lineas.contains(QStringLiteral("2026;Condicion;Muy malo;1;100;700;22,2;")));
        QVERIFY(lineas.contains(QStringLiteral("2026;Pendiente;Pendiente;1;;;;300")));
        QVERIFY(lineas.contains(QStringLiteral("2026;Ejecutado;Ejecutado;1;;;;950")));
        QVERIFY(!t.contains(QStringLiteral("2027;")));
    }

    // No inspections give no years at all, not a year with zero totals.
    void sinInspeccionesNoHayAnos() { QVERIFY(plan::red::calcular({}).anos.isEmpty()); }
};

TELPA_PRUEBA(TestRedAnual)
#include "TestRedAnual.moc"
