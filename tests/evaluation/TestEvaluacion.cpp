/*
 * Runs evaluar end to end on a temporary database seeded with the example indicators. It starts
 * from a RegistroEncuesta and a commune code and checks the Resultado, the cost message and the
 * texts from textosResultado. A concrete and an asphalt road reach different typical cases,
 * policies and quantities. A data-driven test changes one field of the concrete record per row and
 * checks the refusal text, given before any costs are read. A missing-indicator test shows an
 * error raised after costs were already resolved. init and cleanup give each test a fresh
 * BaseTemporal.
 */
#include "BaseTemporal.h"
#include "FixturaDatos.h"
#include "RegistroPruebas.h"

#include "evaluation/Entradas.h"
#include "evaluation/Evaluacion.h"
#include "evaluation/Textos.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace evaluation;
using fixtura::tramoHormigon;

// Registering the std::function type with the meta-type system lets it serve as a QTest data
// column in entradasRechazadas_data.
Q_DECLARE_METATYPE(std::function<void(RegistroEncuesta&)>)

namespace {

// The same road in asphalt, baches 5 and grietas 10, on a busy arterial.
RegistroEncuesta tramoAsfalto() {
    // Fields left unset keep RegistroEncuesta's defaults. Because this record evaluates
    // successfully, those defaults must pass the checks in verificarEntradas, lane count included.
    RegistroEncuesta r;
    r.hormigon = false;
    r.largTramo = 100;
    r.anchoTramo = 7;
    r.baches = 5;
    r.grietas = 10;
    r.vlFp = 1200;
    r.cMas2eFp = 10;
    return r;
}

} // namespace

// One evaluation from the survey record to the complete result, without a window.
class TestEvaluacion : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;

private slots:
    void init() {
        base = std::make_unique<BaseTemporal>();
        fixtura::indicadoresDelEjemplo();
    }
    void cleanup() { base.reset(); }

    void hormigon() {
        // init seeds only indicators, so 13101 finds no cost set of its own and falls back to the
        // national one.
        const Evaluacion ev = evaluar(tramoHormigon(), QStringLiteral("13101"), BaseTemporal::bd());
        QVERIFY2(ev.ok(), qPrintable(ev.error));
        const Resultado& r = *ev.resultado;
        QCOMPARE(ev.mensajeCostos, QStringLiteral("Costos Unitarios: valores por defecto"));
        QCOMPARE(r.nivelCostos, QStringLiteral("NACIONAL"));
        QCOMPARE(r.indiceGr, 11.0f);
        QCOMPARE(r.c1, quint8(3));
        QCOMPARE(r.c2, 1.5f);
        QVERIFY(!r.c3.has_value());
        QCOMPARE(r.p, 2.7f);
        QCOMPARE(r.tmda, 0);
        QCOMPARE(r.vp, 0);
        // The lookup key 1140 is longer than the typical case 114. The example row under it yields
        // referidoPol "1", as 11402 later yields "2".
        QCOMPARE(r.claveCasoTipo, QStringLiteral("1140"));
        QCOMPARE(r.casoTipo, QStringLiteral("114"));
        QCOMPARE(r.polSugerida, QStringLiteral("SELLO DE GRIETAS"));
        QCOMPARE(r.nomPolitica, QStringLiteral("BÁSICA"));
        QCOMPARE(r.referidoPol, QStringLiteral("1"));
        QCOMPARE(r.bna, -48.0);
        QCOMPARE(r.bc, 0.96);
        QVERIFY(!r.tir.has_value());
        QCOMPARE(r.cantidades.selloJuntBasica, 304.0);
        QCOMPARE(r.cantidades.selloJuntIntermedia, 304.0);
        QCOMPARE(r.cantidades.reemplLosas, 0.0);
        QCOMPARE(r.cantidades.repavHCV, 700.0);
        QCOMPARE(r.selloJunt(), 304.0);
        QCOMPARE(r.cantidades.selloSuperf, 0.0);
        QCOMPARE(r.presupuesto, 60.8f); // 0,2 UF/ml x 304 ml

        const TextosResultado t = textosResultado(r);
        // The texts use a comma for decimals and a period for thousands. They leave c3 empty when
        // absent and show "--" for a missing TIR.
        QCOMPARE(
            QStringList({t.igr, t.c1, t.c2, t.c3, t.p, t.tmda, t.vp, t.casoTipo, t.politica, t.bna,
                         t.bc, t.tir}),
            QStringList({"11", "3", "1,5", "", "2,7", "0", "0", "114", "1", "-48", "0,96", "--"}));
    }

    void asfaltoConTransitoSobre16383() {
        const Evaluacion ev = evaluar(tramoAsfalto(), QStringLiteral("13101"), BaseTemporal::bd());
        QVERIFY2(ev.ok(), qPrintable(ev.error));
        const Resultado& r = *ev.resultado;
        QCOMPARE(r.indiceGr, 15.0f);
        QCOMPARE(r.c2, 2.0f);
        QCOMPARE(r.c3, std::optional<float>(2.0f));
        QCOMPARE(r.p, 2.2f);
        // D = 1210 x 14 = 16 940 and H = 47.5 x 14 = 665, two lanes.
        QCOMPARE(r.tmda, 16940);
        QCOMPARE(r.vp, 665);
        // For asphalt the key and the typical case coincide, unlike the concrete 1140 and 114.
        QCOMPARE(r.claveCasoTipo, QStringLiteral("4222"));
        QCOMPARE(r.casoTipo, QStringLiteral("4222"));
        QCOMPARE(r.polSugerida, QStringLiteral("RECAPADO ASFÁLTICO"));
        QCOMPARE(r.nomPolitica, QStringLiteral("INTERMEDIA"));
        QCOMPARE(r.referidoPol, QStringLiteral("3"));
        QCOMPARE(r.tir, std::optional<double>(14.2));
        QCOMPARE(r.cantidades.bacheo, 39.0);
        QCOMPARE(r.cantidades.recapado, 700.0);
        QCOMPARE(r.cantidades.selloJuntBasica, 0.0);
        QCOMPARE(r.presupuesto, 676.8f); // 1,2 x 39 + 0,9 x 700

        const TextosResultado t = textosResultado(r);
        // bna and bc are read from the example indicators seeded by
        // fixtura::indicadoresDelEjemplo; TMDA shows the thousands separator.
        QCOMPARE(QStringList({t.igr, t.c2, t.c3, t.p, t.tmda, t.vp, t.bna, t.bc, t.tir}),
                 QStringList({"15", "2", "2", "2,2", "16.940", "665", "12.346", "1,75", "14,2"}));
    }

    // Rows come in ascending idCasoTipico and the last one decides what is shown and stored.
    void ultimaFilaDeIndicadores() {
        // 11402 sorts after the example's row for key 1140, so it becomes the last row and its
        // values replace the example's.
        fixtura::indicador(QStringLiteral("BÁSICA"), QStringLiteral("11402"), 500.0, 1.5, 9.0);
        const Evaluacion ev = evaluar(tramoHormigon(), QStringLiteral("13101"), BaseTemporal::bd());
        QVERIFY2(ev.ok(), qPrintable(ev.error));
        QCOMPARE(ev.resultado->referidoPol, QStringLiteral("2"));
        QCOMPARE(ev.resultado->bna, 500.0);
        QCOMPARE(ev.resultado->bc, 1.5);
        QCOMPARE(ev.resultado->tir, std::optional<double>(9.0));
    }

    // Each row applies one change to the valid concrete record, so the message checked belongs to
    // that single field.
    void entradasRechazadas_data() {
        QTest::addColumn<std::function<void(RegistroEncuesta&)>>("cambio");
        QTest::addColumn<QString>("mensaje");
        using F = std::function<void(RegistroEncuesta&)>;
        QTest::newRow("longitud 0") << F([](RegistroEncuesta& r) { r.largTramo = 0; })
                                    << "No se puede evaluar: «Longitud» debe ser mayor que 0.";
        QTest::newRow("ancho 0") << F([](RegistroEncuesta& r) { r.anchoTramo = 0; })
                                 << "No se puede evaluar: «Ancho» debe ser mayor que 0.";
        QTest::newRow("sin pistas") << F([](RegistroEncuesta& r) { r.noPistas = 0; })
                                    << "No se puede evaluar: «Pistas» debe ser mayor que 0.";
        QTest::newRow("losas 0") << F([](RegistroEncuesta& r) { r.noLosas = 0; })
                                 << "No se puede evaluar: «N° de losas» debe ser mayor que 0.";
        QTest::newRow("ancho losas 0")
            << F([](RegistroEncuesta& r) { r.anchoLosas = 0; })
            << "No se puede evaluar: «Ancho de losas» debe ser mayor que 0.";
        QTest::newRow("largo losas 0")
            << F([](RegistroEncuesta& r) { r.largoLosas = 0; })
            << "No se puede evaluar: «Largo de losas» debe ser mayor que 0.";
        QTest::newRow("longitud negativa") << F([](RegistroEncuesta& r) { r.largTramo = -5; })
                                           << "No se puede evaluar: «Longitud» debe ser mayor "
                                              "que 0.";
        QTest::newRow("conteo negativo")
            << F([](RegistroEncuesta& r) { r.buPp = -1; })
            << "No se puede evaluar: los conteos de tránsito no pueden ser negativos.";
        // 1e9 light vehicles push the daily traffic D past what the result can hold.
        QTest::newRow("tránsito desbordado")
            << F([](RegistroEncuesta& r) { r.vlFp = 1e9; })
            << "No se puede evaluar: el tránsito diario del tramo es demasiado alto. Revise los "
               "conteos de tránsito.";
        // D = 14 x 5e7 = 7e8 fits, but H = 66.5 x 5e7 = 3.3e9 does not.
        QTest::newRow("tránsito pesado desbordado")
            << F([](RegistroEncuesta& r) { r.cMas2eFp = 5e7; })
            << "No se puede evaluar: el tránsito diario del tramo es demasiado alto. Revise los "
               "conteos de tránsito.";
    }
    void entradasRechazadas() {
        QFETCH(std::function<void(RegistroEncuesta&)>, cambio);
        RegistroEncuesta r = tramoHormigon();
        // Each row works on a fresh copy, so earlier changes never combine.
        cambio(r);
        const Evaluacion ev = evaluar(r, QStringLiteral("13101"), BaseTemporal::bd());
        QVERIFY(!ev.ok());
        QTEST(ev.error, "mensaje");
        // Refused before the unit costs: no cost message is due.
        QVERIFY(ev.mensajeCostos.isEmpty());
    }

    // Asphalt ignores the slab fields, which stay at 0 in an asphalt survey.
    void asfaltoSinLosas() {
        RegistroEncuesta r = tramoAsfalto();
        r.noLosas = r.anchoLosas = r.largoLosas = 0;
        // An empty string from verificarEntradas means the inputs are accepted.
        QVERIFY(verificarEntradas(r).isEmpty());
    }

    void faltanIndicadores() {
        // Every indicator row is removed, including the example ones, so the lookup for key 1140
        // finds nothing.
        fixtura::ejecutar(QStringLiteral("DELETE FROM IndicesModificados"));
        const Evaluacion ev = evaluar(tramoHormigon(), QStringLiteral("13101"), BaseTemporal::bd());
        QVERIFY(!ev.ok());
        // The error names the key that was searched.
        QVERIFY2(ev.error.contains(QStringLiteral("1140")), qPrintable(ev.error));
        // The costs were resolved first, so their message is still due before the error.
        QCOMPARE(ev.mensajeCostos, QStringLiteral("Costos Unitarios: valores por defecto"));
    }
};

TELPA_PRUEBA(TestEvaluacion)
#include "TestEvaluacion.moc"
