/*
 * Tests how unit costs are resolved for a commune and how indicators are looked up, each time on a
 * fresh temporary database. init creates a BaseTemporal and seeds cost sets under four local
 * codes. The national set under 00000 is not seeded here, yet the tests expect it to be present
 * and delete it when they need it gone. Each test calls ResolverCostosUnitarios or
 * BuscarIndicadores. It then passes the result to a comoUnaLectura overload, which checks that
 * TablasEvaluacion's costos or indicadores on the same database gives the same answer, errors
 * included. cleanup drops the database so no fixture carries over to the next test.
 */
#include "BaseTemporal.h"
#include "FixturaDatos.h"
#include "RegistroPruebas.h"

#include "evaluation/Consultas.h"

#include <QTest>

#include <memory>

using namespace evaluation;

namespace {

// A run's whole-table reading answers as the reading of one commune or typical case does.
void comoUnaLectura(const QString& comuna, const ResolucionCostos& r) {
    // The reading is taken on the same connection BaseTemporal::bd() hands to the resolver, so
    // both see the same seeded rows. Only nivel, clave, costos and error are compared, not
    // mensaje.
    const ResolucionCostos t = TablasEvaluacion(BaseTemporal::bd()).costos(comuna);
    QCOMPARE(t.nivel, r.nivel);
    QCOMPARE(t.clave, r.clave);
    QCOMPARE(t.costos, r.costos);
    QCOMPARE(t.error, r.error);
}

// The rows must match pairwise in order, so the whole-table reading has to return them in the same
// ascending order as BuscarIndicadores.
void comoUnaLectura(const QString& clave, const QString& politica, const BusquedaIndicadores& b) {
    const BusquedaIndicadores t = TablasEvaluacion(BaseTemporal::bd()).indicadores(clave, politica);
    QCOMPARE(t.error, b.error);
    // QCOMPARE returns from the helper on failure, so the loop below only runs when both sizes
    // match and never indexes past t's rows.
    QCOMPARE(t.filas.size(), b.filas.size());
    for (qsizetype i = 0; i < b.filas.size(); ++i) {
        QCOMPARE(t.filas.at(i).idCasoTipico, b.filas.at(i).idCasoTipico);
        QCOMPARE(t.filas.at(i).bna, b.filas.at(i).bna);
        QCOMPARE(t.filas.at(i).bc, b.filas.at(i).bc);
        QCOMPARE(t.filas.at(i).tir, b.filas.at(i).tir);
        QCOMPARE(t.filas.at(i).referidoPol, b.filas.at(i).referidoPol);
    }
}

} // namespace

// Unit-cost resolution and the indicator lookup, on a seeded database with a small fixture.
class TestConsultas : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;

private slots:
    // Qt runs init before every test function and every data row, so rows added inside a test,
    // such as 13102 or the indicators, never leak into the next one.
    void init() {
        base = std::make_unique<BaseTemporal>();
        fixtura::costos(QStringLiteral("13101"), 1.0); // a commune with its own set
        fixtura::costos(QStringLiteral("13200"), 2.0); // a province's set
        fixtura::costos(QStringLiteral("05101"), 3.0); // a sibling commune's set only
        fixtura::costos(QStringLiteral("07000"), 4.0); // a region's set
    }
    void cleanup() { base.reset(); }

    // The expected keys show the fallback order. 13201 has no set of its own and resolves to the
    // province set 13200, seeded with 2.0. 07101 finds neither a commune nor a province set and
    // reaches 07000, seeded with 4.0.
    void resolverCostos_data() {
        QTest::addColumn<QString>("comuna");
        QTest::addColumn<QString>("nivel");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<double>("sellJuGr");
        QTest::newRow("propia") << "13101"
                                << "COMUNAL"
                                << "13101"
                                << "Costos Unitarios: valores comunales" << 1.0;
        QTest::newRow("provincia") << "13201"
                                   << "PROVINCIAL"
                                   << "13200"
                                   << "Costos Unitarios: valores provinciales" << 2.0;
        QTest::newRow("región") << "07101"
                                << "REGIONAL"
                                << "07000"
                                << "Costos Unitarios: valores regionales" << 4.0;
        // The sibling 05101 is not the province's set: the national one applies.
        QTest::newRow("comuna hermana") << "05102"
                                        << "NACIONAL"
                                        << "00000"
                                        << "Costos Unitarios: valores por defecto" << 0.2;
        // 15101 matches no seeded set at any level, so it ends at the national set like the
        // sibling case; 0.2 is the fifth cost that set holds.
        QTest::newRow("sin conjuntos") << "15101"
                                       << "NACIONAL"
                                       << "00000"
                                       << "Costos Unitarios: valores por defecto" << 0.2;
        // The national set is stored under 00000 itself, so this code matches directly at the
        // commune level and reports COMUNAL while reading the national costs.
        QTest::newRow("sin comuna elegida") << "00000"
                                            << "COMUNAL"
                                            << "00000"
                                            << "Costos Unitarios: valores comunales" << 0.2;
    }
    void resolverCostos() {
        QFETCH(QString, comuna);
        const ResolucionCostos r = ResolverCostosUnitarios(comuna, BaseTemporal::bd());
        QVERIFY2(r.ok(), qPrintable(r.error));
        QTEST(r.nivel, "nivel");
        QTEST(r.clave, "clave");
        QTEST(r.mensaje, "mensaje");
        // Index 4 is the fifth cost. costosFaltantes ties that same position to the SellJuGr
        // column by nulling it and expecting that name in the error.
        QTEST(r.costos[4], "sellJuGr");
        comoUnaLectura(comuna, r);
    }

    void costosEnOrdenDeColumnas() {
        // Seven distinct values make any swap of columns visible in the comparison below.
        fixtura::costos(QStringLiteral("13102"), {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5});
        const ResolucionCostos r =
            ResolverCostosUnitarios(QStringLiteral("13102"), BaseTemporal::bd());
        QVERIFY(r.ok());
        QCOMPARE(r.costos, (CostosUnitarios{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5}));
    }

    // The national set is deleted for both rows. In the first, 15101 falls through every level and
    // the error names the missing key 00000. In the second, 13103 has its own set, so only its
    // empty fifth cost is reported.
    void costosFaltantes_data() {
        QTest::addColumn<QString>("comuna");
        QTest::addColumn<QString>("nivel");
        QTest::addColumn<QString>("nombra");
        QTest::newRow("sin conjunto nacional") << "15101"
                                               << "NACIONAL"
                                               << "00000";
        QTest::newRow("costo vacío") << "13103"
                                     << "COMUNAL"
                                     << "SellJuGr";
    }
    void costosFaltantes() {
        QFETCH(QString, comuna);
        QFETCH(QString, nombra);
        // For 13103 the deletion also shows that a commune's own set is used without consulting
        // the national one.
        fixtura::ejecutar(QStringLiteral("DELETE FROM CostosUnitarios WHERE idCodigoLocal = ?"),
                          {QStringLiteral("00000")});
        fixtura::costos(QStringLiteral("13103"), {1.0, 1.0, 1.0, 1.0, fixtura::nulo(), 1.0, 1.0});
        const ResolucionCostos r = ResolverCostosUnitarios(comuna, BaseTemporal::bd());
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(nombra), qPrintable(r.error));
        // The level is known and announced even though its costs cannot be read.
        QTEST(r.nivel, "nivel");
        // A failed resolution still carries the same message a successful one would give for that
        // level, for example the default-values text for NACIONAL.
        QCOMPARE(r.mensaje, mensajeNivelCostos(r.nivel));
        // The whole-table reading must fail with the identical error, not merely fail.
        comoUnaLectura(comuna, r);
    }

    void indicadores() {
        // Inserted out of order: the rows come back in ascending idCasoTipico.
        fixtura::indicador(QStringLiteral("BÁSICA"), QStringLiteral("99902"), 200.4, 2.25,
                           fixtura::nulo());
        // referidoPol is the fifth character of idCasoTipico: 99901 gives "1" and 99902 gives "2".
        fixtura::indicador(QStringLiteral("BÁSICA"), QStringLiteral("99901"), 100.0, 1.5, 12.5);
        fixtura::indicador(QStringLiteral("INTERMEDIA"), QStringLiteral("99911"), 7.0, 7.0, 7.0);
        // 99911 begins with 9991, so key 9990 does not select it. Only the four-character 9990
        // matches under INTERMEDIA.
        fixtura::indicador(QStringLiteral("INTERMEDIA"), QStringLiteral("9990"), 5.0, 1.0, 3.0);

        const BusquedaIndicadores b =
            BuscarIndicadores(QStringLiteral("9990"), QStringLiteral("BÁSICA"), BaseTemporal::bd());
        QVERIFY2(b.ok(), qPrintable(b.error));
        QCOMPARE(b.filas.size(), 2);
        QCOMPARE(b.filas.at(0).referidoPol, QStringLiteral("1"));
        QCOMPARE(b.filas.at(0).tir, std::optional<double>(12.5));
        const Indicador& ultima = b.filas.last();
        QCOMPARE(ultima.referidoPol, QStringLiteral("2"));
        // Decimal values come back exactly as stored, and a null TIR becomes an empty optional.
        QCOMPARE(ultima.bna, 200.4);
        QCOMPARE(ultima.bc, 2.25);
        QVERIFY(!ultima.tir.has_value());
        comoUnaLectura(QStringLiteral("9990"), QStringLiteral("BÁSICA"), b);

        // An identifier without a fifth character leaves the reference empty.
        const BusquedaIndicadores corta = BuscarIndicadores(
            QStringLiteral("9990"), QStringLiteral("INTERMEDIA"), BaseTemporal::bd());
        QVERIFY(corta.ok());
        QCOMPARE(corta.filas.size(), 1);
        QCOMPARE(corta.filas.at(0).referidoPol, QString());
        comoUnaLectura(QStringLiteral("9990"), QStringLiteral("INTERMEDIA"), corta);
    }

    // The three rows cover no row for the policy at all, an empty BNA and an empty B/C.
    void indicadoresFaltantes_data() {
        QTest::addColumn<QVariant>("bna");
        QTest::addColumn<QVariant>("bc");
        QTest::addColumn<QString>("politica");
        QTest::addColumn<QString>("nombra");
        QTest::newRow("sin fila") << QVariant(1.0) << QVariant(1.0) << "REPAVIMENTACIÓN"
                                  << "No hay indicadores";
        QTest::newRow("BNA vacío") << fixtura::nulo() << QVariant(1.0) << "BÁSICA"
                                   << "BNA";
        QTest::newRow("B/C vacío") << QVariant(1.0) << fixtura::nulo() << "BÁSICA"
                                   << "B/C";
    }
    void indicadoresFaltantes() {
        QFETCH(QVariant, bna);
        QFETCH(QVariant, bc);
        QFETCH(QString, politica);
        QFETCH(QString, nombra);
        // 99951 carries the row's values and 99952 is always complete, so one incomplete row is
        // enough to fail the whole search.
        fixtura::indicador(QStringLiteral("BÁSICA"), QStringLiteral("99951"), bna, bc, 1.0);
        fixtura::indicador(QStringLiteral("BÁSICA"), QStringLiteral("99952"), 1.0, 1.0, 1.0);
        const BusquedaIndicadores b =
            BuscarIndicadores(QStringLiteral("9995"), politica, BaseTemporal::bd());
        QVERIFY(!b.ok());
        // On failure no partial rows are returned, even though 99952 is valid.
        QVERIFY(b.filas.isEmpty());
        QVERIFY2(b.error.contains(nombra), qPrintable(b.error));
        // Besides naming the missing field, the error always names the searched key 9995.
        QVERIFY2(b.error.contains(QStringLiteral("9995")), qPrintable(b.error));
        comoUnaLectura(QStringLiteral("9995"), politica, b);
    }
};

TELPA_PRUEBA(TestConsultas)
#include "TestConsultas.moc"
