/*
 * Checks the pavement evaluation routines against tables of worked rows: traffic counts to TMDA,
 * VP and their classes, the cracking coefficient, the condition index P, the case-type key and its
 * shown form, quantities of work, the choice of policy, and the budget with its caption texts.
 * Each test fills a RegistroEncuesta or Cantidades by hand with the row's values, calls one
 * routine, and compares the result with QTEST against the row's named columns. Most rows sit on
 * both sides of a class edge or on an exact half, so each boundary and each rounding direction is
 * pinned down.
 */
#include "RegistroPruebas.h"

#include "evaluation/Calculos.h"
#include "evaluation/Textos.h"

#include <QTest>

using namespace evaluation;

// The computation routines on the worked examples of the methodology.
class TestCalculos : public QObject {
    Q_OBJECT

private slots:
    // The rows fix how counts scale with lanes: one off-peak C+2E gives TMDA 28 on one lane, 14 on
    // two and 7 on four, and 500 peak light vehicles on three lanes give 666.67, rounded to 667.
    void transito_data() {
        QTest::addColumn<double>("vlFp");
        QTest::addColumn<double>("cMas2eFp");
        QTest::addColumn<double>("vlPp");
        QTest::addColumn<double>("buPp");
        QTest::addColumn<double>("cMas2ePp");
        QTest::addColumn<double>("pistas");
        QTest::addColumn<int>("tmda");
        QTest::addColumn<int>("vp");
        QTest::addColumn<int>("claseTmda");
        QTest::addColumn<int>("claseVp");
        // No traffic still falls in class 1 for both measures.
        QTest::newRow("sin tránsito") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 2.0 << 0 << 0 << 1 << 1;
        QTest::newRow("100 livianos fuera de punta")
            << 100.0 << 0.0 << 0.0 << 0.0 << 0.0 << 2.0 << 1400 << 0 << 1 << 1;
        // H = 66.5 goes to the even 66 before the per-lane step.
        QTest::newRow("un C+2E, 1 pista")
            << 0.0 << 1.0 << 0.0 << 0.0 << 0.0 << 1.0 << 28 << 132 << 1 << 1;
        QTest::newRow("un C+2E, 2 pistas")
            << 0.0 << 1.0 << 0.0 << 0.0 << 0.0 << 2.0 << 14 << 66 << 1 << 1;
        QTest::newRow("un C+2E, 4 pistas")
            << 0.0 << 1.0 << 0.0 << 0.0 << 0.0 << 4.0 << 7 << 33 << 1 << 1;
        // H = 67.5 goes up to the even 68.
        QTest::newRow("medio hacia el par arriba")
            << 0.0 << 0.0 << 0.0 << 29.0 << 1.0 << 1.0 << 120 << 136 << 1 << 1;
        // H = 21, then 42 / 4 = 10.5 goes down to 10.
        QTest::newRow("medio por pista hacia el par")
            << 0.0 << 0.0 << 0.0 << 1.0 << 2.0 << 4.0 << 3 << 10 << 1 << 1;
        QTest::newRow("1000 diarios en 3 pistas")
            << 0.0 << 0.0 << 500.0 << 0.0 << 0.0 << 3.0 << 667 << 0 << 1 << 1;
        // 999.5 light vehicles give exactly 1999 on two lanes, just below the edge that 2000
        // crosses into class 2; 4000 and 6000 start classes 3 and 4.
        QTest::newRow("TMDA 1999")
            << 0.0 << 0.0 << 999.5 << 0.0 << 0.0 << 2.0 << 1999 << 0 << 1 << 1;
        QTest::newRow("TMDA 2000")
            << 0.0 << 0.0 << 1000.0 << 0.0 << 0.0 << 2.0 << 2000 << 0 << 2 << 1;
        QTest::newRow("TMDA 4000")
            << 0.0 << 0.0 << 2000.0 << 0.0 << 0.0 << 2.0 << 4000 << 0 << 3 << 1;
        QTest::newRow("TMDA 6000")
            << 0.0 << 0.0 << 3000.0 << 0.0 << 0.0 << 2.0 << 6000 << 0 << 4 << 1;
        // VP edges: 249 stays in class 1, 250 starts class 2 and 750 class 3.
        QTest::newRow("VP 249") << 0.0 << 0.0 << 0.0 << 124.5 << 0.0 << 2.0 << 249 << 249 << 1 << 1;
        QTest::newRow("VP 250") << 0.0 << 0.0 << 0.0 << 125.0 << 0.0 << 2.0 << 250 << 250 << 1 << 2;
        QTest::newRow("VP 750") << 0.0 << 0.0 << 0.0 << 375.0 << 0.0 << 2.0 << 750 << 750 << 1 << 3;
        // Day totals beyond 16 383 are ordinary on urban arterials.
        QTest::newRow("arterial 1200 livianos/hora")
            << 1200.0 << 0.0 << 0.0 << 0.0 << 0.0 << 2.0 << 16800 << 0 << 4 << 1;
        // 500 C+2E per hour give TMDA 7000 and VP 33250, that is 500 × 66.5 on two lanes: classes
        // 4 and 3.
        QTest::newRow("500 C+2E/hora")
            << 0.0 << 500.0 << 0.0 << 0.0 << 0.0 << 2.0 << 7000 << 33250 << 4 << 3;
    }
    void transito() {
        QFETCH(double, vlFp);
        QFETCH(double, cMas2eFp);
        QFETCH(double, vlPp);
        QFETCH(double, buPp);
        QFETCH(double, cMas2ePp);
        QFETCH(double, pistas);
        // Only the fields the row varies are set; the rest keep the default-constructed values.
        RegistroEncuesta r;
        r.vlFp = vlFp;
        r.cMas2eFp = cMas2eFp;
        r.vlPp = vlPp;
        r.buPp = buPp;
        r.cMas2ePp = cMas2ePp;
        r.noPistas = pistas;
        const Transito t = CalcularTransito(r);
        // The results are cast to int to match the int columns of the table.
        QTEST(int(t.tmda), "tmda");
        QTEST(int(t.vp), "vp");
        QTEST(int(t.claseTmda), "claseTmda");
        QTEST(int(t.claseVp), "claseVp");
    }

    // Each edge is tried on both sides: concrete by the IGr index, asphalt by the failure total; 5
    // gives 1.0 and 6 gives 1.5, so the upper bound of each step belongs to it.
    void coeficienteAgrietamiento_data() {
        QTest::addColumn<bool>("hormigon");
        QTest::addColumn<float>("valor");
        QTest::addColumn<float>("c2");
        QTest::newRow("IGr 0") << true << 0.0f << 1.0f;
        QTest::newRow("IGr 5") << true << 5.0f << 1.0f;
        QTest::newRow("IGr 6") << true << 6.0f << 1.5f;
        QTest::newRow("IGr 15") << true << 15.0f << 1.5f;
        QTest::newRow("IGr 40") << true << 40.0f << 2.0f;
        QTest::newRow("IGr 80") << true << 80.0f << 2.5f;
        QTest::newRow("IGr 140") << true << 140.0f << 3.0f;
        QTest::newRow("IGr 220") << true << 220.0f << 3.5f;
        QTest::newRow("IGr 221") << true << 221.0f << 4.0f;
        QTest::newRow("total 5") << false << 5.0f << 1.0f;
        QTest::newRow("total 10") << false << 10.0f << 1.5f;
        QTest::newRow("total 20") << false << 20.0f << 2.0f;
        QTest::newRow("total 50") << false << 50.0f << 3.5f;
        QTest::newRow("total 51") << false << 51.0f << 4.0f;
    }
    void coeficienteAgrietamiento() {
        QFETCH(bool, hormigon);
        QFETCH(float, valor);
        // QTEST on floats compares with qFuzzyCompare, so the coefficients must match only to
        // float precision.
        QTEST(evaluation::coeficienteAgrietamiento(hormigon, valor), "c2");
    }

    void indices_data() {
        QTest::addColumn<bool>("hormigon");
        QTest::addColumn<double>("grieFisu");
        QTest::addColumn<double>("ancho");
        QTest::addColumn<double>("largo");
        QTest::addColumn<double>("fallas"); // asphalt failure total, put in baches
        QTest::addColumn<int>("c1");
        QTest::addColumn<float>("c3");
        QTest::addColumn<float>("indiceGr");
        QTest::addColumn<float>("c2");
        QTest::addColumn<float>("p");
        // 10 × 2.21 × 100 × 3.5 / 700 = 11.05.
        QTest::newRow("H IGr 11,05")
            << true << 10.0 << 7.0 << 100.0 << 0.0 << 3 << 0.0f << 11.0f << 1.5f << 2.7f;
        // No cracks give IGr 0, C2 1.0 and P 2.9 with C1 = 3 and C3 = 0.
        QTest::newRow("H por defecto")
            << true << 0.0 << 7.0 << 100.0 << 0.0 << 3 << 0.0f << 0.0f << 1.0f << 2.9f;
        // Same survey as the first row but with C1 = 4: P drops from 2.7 to 1.9.
        QTest::newRow("H 1,85 sube a 1,9")
            << true << 10.0 << 7.0 << 100.0 << 0.0 << 4 << 0.0f << 11.0f << 1.5f << 1.9f;
        // IGr = 2.21 × 100 × 3.5 × 2 / 700 = 2.21, rounded down.
        QTest::newRow("H IGr 2,21")
            << true << 2.0 << 7.0 << 100.0 << 0.0 << 3 << 0.0f << 2.0f << 1.0f << 2.9f;
        // IGr 221 gives C2 4.0; with C1 = 5 P falls below zero.
        QTest::newRow("H P negativo")
            << true << 200.0 << 7.0 << 100.0 << 0.0 << 5 << 0.0f << 221.0f << 4.0f << -0.2f;
        // Asphalt with nothing failed and C3 = 2 gives P 2.3.
        QTest::newRow("A por defecto")
            << false << 0.0 << 7.0 << 100.0 << 0.0 << 3 << 2.0f << 0.0f << 1.0f << 2.3f;
        // 3.35 is held just below the half tenth and still goes up.
        QTest::newRow("A 3,35 sube a 3,4")
            << false << 0.0 << 7.0 << 100.0 << 8.0 << 2 << 1.0f << 8.0f << 1.5f << 3.4f;
        QTest::newRow("A 2,25 sube a 2,3")
            << false << 0.0 << 7.0 << 100.0 << 8.0 << 3 << 2.0f << 8.0f << 1.5f << 2.3f;
        // A failure total of 108 is taken as the index itself and lies beyond the last step, so C2
        // is 4.0.
        QTest::newRow("A total 108")
            << false << 0.0 << 7.0 << 100.0 << 108.0 << 3 << 2.0f << 108.0f << 4.0f << 2.0f;
    }
    void indices() {
        QFETCH(bool, hormigon);
        QFETCH(double, grieFisu);
        QFETCH(double, ancho);
        QFETCH(double, largo);
        QFETCH(double, fallas);
        QFETCH(int, c1);
        QFETCH(float, c3);
        RegistroEncuesta r;
        r.hormigon = hormigon;
        r.grieFisu = grieFisu;
        r.anchoTramo = ancho;
        r.largTramo = largo;
        // The asphalt failure total enters through baches alone; the other failure fields stay at
        // their defaults.
        r.baches = fallas;
        r.claseRugosidad = quint8(c1);
        r.coefAhuellamiento = c3;
        const Indices i = CalcularIndices(r);
        QTEST(i.indiceGr, "indiceGr");
        QTEST(i.c2, "c2");
        QTEST(i.p, "p");
    }

    // In the keys, the first digit is claseTmda and the second claseVp; the third follows P, and
    // the fourth is 0 for concrete and a failure digit for asphalt. Concrete keys are shown
    // without their last character.
    void casoTipo_data() {
        QTest::addColumn<bool>("hormigon");
        QTest::addColumn<int>("claseTmda");
        QTest::addColumn<int>("claseVp");
        QTest::addColumn<float>("p");
        QTest::addColumn<float>("fallas");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("H 2,9") << true << 1 << 1 << 2.9f << 0.0f << "1140"
                               << "114";
        QTest::newRow("H 1,5") << true << 2 << 3 << 1.5f << 0.0f << "2320"
                               << "232";
        QTest::newRow("H 1,4") << true << 1 << 1 << 1.4f << 0.0f << "1110"
                               << "111";
        QTest::newRow("H 3,0") << true << 4 << 1 << 3.0f << 0.0f << "4150"
                               << "415";
        // A negative P takes the lowest P digit, the same as 1.4.
        QTest::newRow("H negativo") << true << 1 << 1 << -0.2f << 0.0f << "1110"
                                    << "111";
        QTest::newRow("A 2,3 sin fallas") << false << 1 << 1 << 2.3f << 0.0f << "1121"
                                          << "1121";
        QTest::newRow("A 1,9") << false << 1 << 2 << 1.9f << 0.0f << "1211"
                               << "1211";
        // Against the next row, P 2.5 against 3.0 moves the third digit from 3 to 4, and failures
        // 14 against 15 move the last from 1 to 2.
        QTest::newRow("A 2,5 fallas 14") << false << 3 << 1 << 2.5f << 14.0f << "3131"
                                         << "3131";
        QTest::newRow("A 3,0 fallas 15") << false << 3 << 1 << 3.0f << 15.0f << "3142"
                                         << "3142";
    }
    void casoTipo() {
        QFETCH(bool, hormigon);
        QFETCH(int, claseTmda);
        QFETCH(int, claseVp);
        QFETCH(float, p);
        QFETCH(float, fallas);
        const QString clave =
            ArmarCasoTipo(hormigon, quint8(claseTmda), quint8(claseVp), p, fallas);
        QTEST(clave, "clave");
        QTEST(casoTipoMostrado(hormigon, clave), "mostrado");
    }

    // Each run computes the four quantities of its pavement and leaves the other four alone.
    void cantidades_data() {
        QTest::addColumn<bool>("hormigon");
        QTest::addColumn<double>("largo");
        QTest::addColumn<double>("ancho");
        QTest::addColumn<double>("grieFisu");
        QTest::addColumn<double>("reempLosas");
        QTest::addColumn<double>("largoLosas");
        QTest::addColumn<double>("baches");
        QTest::addColumn<double>("grietas");
        // Concrete: SelloJuntIntermedia, SelloJuntBasica, ReemplLosas, RepavHCV;
        // asphalt: SelloSuperf, Bacheo, Recapado, RepavAsf.
        QTest::addColumn<QList<double>>("esperadas");
        // 26 joints × 7 m + 100 m + 22.1 m = 304.1.
        QTest::newRow("H 7x100 sin reemplazo") << true << 100.0 << 7.0 << 10.0 << 0.0 << 4.0 << 0.0
                                               << 0.0 << QList<double>{304, 304, 0, 700};
        // 44.2 + 304.1 + 0.5 = 348.8.
        QTest::newRow("H 7x100 dos losas") << true << 100.0 << 7.0 << 10.0 << 2.0 << 4.0 << 0.0
                                           << 0.0 << QList<double>{304, 348, 28, 700};
        // 10 / 4 = 2.5 gives Int(3.0) + 1 = 4 joints of 7 m, plus 10 m lengthwise.
        QTest::newRow("H largo 10, losas de 4") << true << 10.0 << 7.0 << 0.0 << 0.0 << 4.0 << 0.0
                                                << 0.0 << QList<double>{38, 38, 0, 70};
        // 35 + 3.5 + 0.5 = 39.
        QTest::newRow("A 7x100 baches 5 grietas 10")
            << false << 100.0 << 7.0 << 0.0 << 0.0 << 0.0 << 5.0 << 10.0
            << QList<double>{700, 39, 700, 700};
        // 3.3 × 10.1 = 33.33 is given as 33; with no baches or grietas the patching is 0.
        QTest::newRow("A 3,3x10,1 redondeo") << false << 10.1 << 3.3 << 0.0 << 0.0 << 0.0 << 0.0
                                             << 0.0 << QList<double>{33, 0, 33, 33};
    }
    void cantidades() {
        QFETCH(bool, hormigon);
        QFETCH(QList<double>, esperadas);
        RegistroEncuesta r;
        r.hormigon = hormigon;
        QFETCH(double, largo);
        QFETCH(double, ancho);
        QFETCH(double, grieFisu);
        QFETCH(double, reempLosas);
        QFETCH(double, largoLosas);
        QFETCH(double, baches);
        QFETCH(double, grietas);
        r.largTramo = largo;
        r.anchoTramo = ancho;
        r.grieFisu = grieFisu;
        r.reempLosas = reempLosas;
        // Two slabs across, 3.5 m wide, for every row: two slabs replaced at 4 m long give 2 × 3.5
        // × 4 = 28 m2.
        r.noLosas = 2;
        r.anchoLosas = 3.5;
        r.largoLosas = largoLosas;
        r.baches = baches;
        r.grietas = grietas;
        // A nonzero desprendim lets the rows show it is left out of Bacheo: 39 comes from baches
        // and grietas alone.
        r.desprendim = 50; // does not enter the patching

        // Every field starts at -1, so a field the routine never wrote still reads -1.
        Cantidades c{-1, -1, -1, -1, -1, -1, -1, -1};
        CalcularCantidades(r, c);
        const QList<double> hormigonCalc{c.selloJuntIntermedia, c.selloJuntBasica, c.reemplLosas,
                                         c.repavHCV};
        const QList<double> asfaltoCalc{c.selloSuperf, c.bacheo, c.recapado, c.repavAsf};
        const QList<double> intactas{-1, -1, -1, -1};
        // QList compares each double exactly, so the quantities must come out as whole numbers.
        QCOMPARE(hormigon ? hormigonCalc : asfaltoCalc, esperadas);
        // The four fields of the other pavement must still hold -1.
        QCOMPARE(hormigon ? asfaltoCalc : hormigonCalc, intactas);
    }

    void politica_data() {
        QTest::addColumn<bool>("hormigon");
        QTest::addColumn<float>("p");
        QTest::addColumn<double>("reempLosas"); // slabs to replace
        QTest::addColumn<double>("area");       // ReemplLosas or Bacheo
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("politica");
        // RepavHCV = SelloSuperf = 700 throughout.
        QTest::newRow("H P 1,5") << true << 1.5f << 0.0 << 0.0 << "REPAVIMENTACIÓN"
                                 << "REPAVIMENTACIÓN";
        QTest::newRow("H sin reemplazo") << true << 2.9f << 0.0 << 0.0 << "SELLO DE GRIETAS"
                                         << "BÁSICA";
        // With 700 m2 to repave, 28 m2 of slabs to replace leads to the intermediate policy and
        // 175 m2 to repaving.
        QTest::newRow("H reemplazo 28 m2") << true << 2.9f << 2.0 << 28.0 << "REEMPLAZO DE LOSAS"
                                           << "INTERMEDIA";
        QTest::newRow("H reemplazo 175 m2") << true << 2.9f << 2.0 << 175.0 << "REPAVIMENTACIÓN"
                                            << "REPAVIMENTACIÓN";
        QTest::newRow("A P 1,5") << false << 1.5f << 0.0 << 0.0 << "REPAVIMENTACIÓN"
                                 << "REPAVIMENTACIÓN";
        QTest::newRow("A P 1,9 sin baches") << false << 1.9f << 0.0 << 0.0 << "SELLO ASFÁLTICO"
                                            << "BÁSICA";
        // Asphalt edges with SelloSuperf at 700: patching 35 stays basic and 36 becomes
        // intermediate, 175 stays intermediate and 176 becomes repaving.
        QTest::newRow("A bacheo 35") << false << 2.3f << 0.0 << 35.0 << "SELLO ASFÁLTICO"
                                     << "BÁSICA";
        QTest::newRow("A bacheo 36") << false << 2.3f << 0.0 << 36.0 << "RECAPADO ASFÁLTICO"
                                     << "INTERMEDIA";
        QTest::newRow("A bacheo 175") << false << 2.3f << 0.0 << 175.0 << "RECAPADO ASFÁLTICO"
                                      << "INTERMEDIA";
        QTest::newRow("A bacheo 176") << false << 2.3f << 0.0 << 176.0 << "REPAVIMENTACIÓN"
                                      << "REPAVIMENTACIÓN";
    }
    void politica() {
        QFETCH(bool, hormigon);
        QFETCH(float, p);
        QFETCH(double, reempLosas);
        QFETCH(double, area);
        // The same area is put in both reemplLosas and bacheo, so one column serves the rows of
        // either pavement.
        Cantidades c;
        c.repavHCV = 700;
        c.selloSuperf = 700;
        c.reemplLosas = area;
        c.bacheo = area;
        const Politica pol = ElegirPolitica(hormigon, p, reempLosas, c);
        QTEST(pol.accion, "accion");
        QTEST(pol.nombre, "politica");
    }

    // The budget and the captions of the quantity columns, per pavement and policy.
    void presupuesto_data() {
        QTest::addColumn<bool>("hormigon");
        QTest::addColumn<QString>("politica");
        QTest::addColumn<float>("presupuesto");
        QTest::addColumn<QStringList>("columnas"); // lblSJGr, lblRPL, lblRePavCap[, lblRepavAsf]
        QTest::addColumn<QString>("presup");
        // 304 × 0.2 = 60.8, shown rounded as 61.
        QTest::newRow("H BÁSICA") << true << "BÁSICA" << 60.8f
                                  << QStringList{"304 ml", "0 m2", "0 m2"} << "UF  61";
        // 60.8 + 28 × 2.4 = 128.
        QTest::newRow("H INTERMEDIA") << true << "INTERMEDIA" << 128.0f
                                      << QStringList{"304 ml", "28 m2", "0 m2"} << "UF  128";
        // 1234 × 3.2 = 3948.8, shown as 3.949 with a point grouping the thousands.
        QTest::newRow("H REPAVIMENTACIÓN")
            << true << "REPAVIMENTACIÓN" << 3948.8f << QStringList{"0 ml", "0 m2", "1.234 m2"}
            << "UF  3.949";
        // 700 × 0.25 + 39 × 1.2 = 221.8.
        QTest::newRow("A BÁSICA") << false << "BÁSICA" << 221.8f
                                  << QStringList{"700 m2", "0 m2", "39 m2", "0 m2"} << "UF  222";
        // 700 × 0.9 + 39 × 1.2 = 676.8.
        QTest::newRow("A INTERMEDIA")
            << false << "INTERMEDIA" << 676.8f << QStringList{"0 m2", "700 m2", "39 m2", "0 m2"}
            << "UF  677";
        // 1234 × 2.2 = 2714.8.
        QTest::newRow("A REPAVIMENTACIÓN")
            << false << "REPAVIMENTACIÓN" << 2714.8f
            << QStringList{"0 m2", "0 m2", "0 m2", "1.234 m2"} << "UF  2.715";
    }
    void presupuesto() {
        QFETCH(bool, hormigon);
        QFETCH(QString, politica);
        QFETCH(float, presupuesto);
        // The road 7 x 100 (concrete with 28 m2 of slabs; asphalt with baches 5 and grietas 10),
        // repaving 1 234 m2 to show the grouping, at the national costs.
        const Cantidades c{304, 304, 28, 1234, 700, 700, 39, 1234};
        const CostosUnitarios costos{0.25, 1.2, 0.9, 2.2, 0.2, 2.4, 3.2};
        // QCOMPARE on floats is fuzzy, so 60.8f matches the computed budget within float
        // precision.
        QCOMPARE(CalcularPresupuesto(hormigon, politica, c, costos), presupuesto);

        const TextosCantidades t = textosCantidades(hormigon, politica, c, presupuesto);
        QStringList columnas{t.sjgr, t.rpl, t.rePavCap};
        // The fourth caption exists only for asphalt; concrete rows expect three columns.
        if (t.repavAsf)
            columnas.append(*t.repavAsf);
        QTEST(columnas, "columnas");
        QTEST(t.presup, "presup");
    }

    // Costs of two decimals are priced as written: 0,35 UF x 1 430 ml is 500,5 UF, shown as
    // 501 (in single precision the cost is 0,3499999 and the budget fell to 500).
    void costoDeDosDecimales() {
        // Every quantity and cost is zero except SelloJuntBasica and costos[4], so the budget is
        // 1430 × 0.35 alone.
        Cantidades c{};
        c.selloJuntBasica = 1430;
        CostosUnitarios costos{};
        costos[4] = 0.35;
        const float presupuesto = CalcularPresupuesto(true, kPoliticaBasica, c, costos);
        QCOMPARE(textosCantidades(true, kPoliticaBasica, c, presupuesto).presup,
                 QStringLiteral("UF  501"));
    }
};

TELPA_PRUEBA(TestCalculos)
#include "TestCalculos.moc"
