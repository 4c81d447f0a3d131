/*
 * Runs the communal programme command against a fresh temporary database and checks what it
 * produces. Each test builds its own database in init, seeds six projects through the fixture, and
 * calls plan::programaComunal with its output and error streams captured in strings. It then
 * checks the exit status, the CSV lines, the messages and which projects end up ticked as
 * included. cleanup drops the database, so every test starts from the same seed. Status 0 means a
 * programme was produced, 1 a refused or empty request, and 2 a command that cannot run. A
 * separate data-driven test covers the budget formats the parser accepts.
 */
#include "BaseTemporal.h"
#include "FixturaPlan.h"
#include "RegistroPruebas.h"

#include "app/Module1.h"
#include "plan/ComandoPrograma.h"

#include <QFile>
#include <QTest>

#include <memory>

// "telpavidu programa": the chosen projects as CSV, the summary, and --guardar.
class TestComandoPrograma : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;
    // Database ids of the seeded projects in insertion order (A, B, C, SIN BC, OTRA, DE 2025);
    // every tick list compared through fixtura::incluidos follows this same order.
    QList<qint64> ids;

    // Both streams write into the caller's strings; they flush when they go out of scope at
    // return, after the command has run, so the strings are complete once this method returns.
    int correr(const plan::OpcionesPrograma& o, QString* salida, QString* errores) {
        QTextStream out(salida), err(errores);
        return plan::programaComunal(o, out, err, Module1::conexion());
    }

    static QByteArray leer(const QString& ruta) {
        QFile f(ruta);
        // A missing file reads as an empty array, so a before-and-after comparison works whether
        // or not the file existed.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init() {
        // Each test gets its own database. C, SIN BC, OTRA and the 2025 project are stored ticked,
        // while A and B are not, so an untouched database always reads 0,0,1,1,1,1 in the checks
        // below.
        base = std::make_unique<BaseTemporal>();
        // By B/C: A alone (60 of 100); best: B and C, 45 + 45 against 60.
        ids = fixtura::insertar({
            fixtura::tramo({QStringLiteral("13101"), QStringLiteral("A"), 60, 2.0},
                           QStringLiteral("ÚNICA"), QStringLiteral("1"), QStringLiteral("2")),
            {QStringLiteral("13101"), QStringLiteral("B; O'HIGGINS"), 50, 1.9},
            {QStringLiteral("13101"), QStringLiteral("C"), 50, 1.9, true},
            {QStringLiteral("13101"), QStringLiteral("SIN BC"), 10, std::nullopt, true},
            {QStringLiteral("13102"), QStringLiteral("OTRA"), 10, 5.0, true},
            anterior(),
        });
    }

    // Last year's project of the same commune, the best ratio of all and ticked then: 2026's
    // programme neither chooses it nor touches its tick.
    static fixtura::Proyecto anterior() {
        fixtura::Proyecto p{QStringLiteral("13101"), QStringLiteral("DE 2025"), 10, 9.0, true};
        // Only the year differs from an ordinary 13101 project, so any change to its tick could
        // only come from the year filter failing.
        p.ano = 2025;
        return p;
    }
    void cleanup() { base.reset(); }

    void optimaGuardadaYEscrita() {
        const QString archivo = base->dir.filePath(QStringLiteral("programa.csv"));
        QString salida, errores;
        // Options in order: commune, budget text, method, save flag, output path, year. With an
        // output path the CSV goes to the file and nothing is printed on standard output.
        QCOMPARE(correr({QStringLiteral("13101"), QStringLiteral("100"), QStringLiteral("optimo"),
                         true, archivo, QStringLiteral("2026")},
                        &salida, &errores),
                 0);
        QVERIFY(salida.isEmpty());
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lineas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Net benefit is budget times B/C minus one: 50 × (1.9 − 1) = 45 for B and for C, and
        // Acumulado runs 50 then 100. The street containing the separator ';' is quoted, decimals
        // use a comma, and the empty section ends show that B and C were stored without them.
        QCOMPARE(
            lineas.mid(0, 3),
            (QStringList{QStringLiteral("idProyecto;CalleCalz;IdentifCalz;InicioTramo;"
                                        "FinTramo;Presupuesto;BC;BeneficioNeto;Acumulado"),
                         QStringLiteral("%1;\"B; O'HIGGINS\";ÚNICA;;;50;1,9;45;50").arg(ids[1]),
                         QStringLiteral("%1;C;ÚNICA;;;50;1,9;45;100").arg(ids[2])}));
        // The summary compares the result with the B/C choice: 90 against A's 60 gives +30 UF, and
        // 30 / 60 gives +50,0 %. Spending all 100 leaves a saldo of 0,0.
        QVERIFY2(
            lineas.at(3).contains(QStringLiteral("2 proyectos; costo 100 UF; saldo 0,0 UF; "
                                                 "beneficio neto estimado 90 UF; óptimo "
                                                 "probado; +30 UF de beneficio neto (+50,0 %)")),
            qPrintable(lineas.at(3)));
        // The project stored without a B/C cannot be ranked; it is named by its number on the
        // error stream rather than in the CSV.
        QVERIFY(errores.contains(QStringLiteral("proyectos N° %1").arg(ids[3])));
        // The confirmation of the save also goes to the error stream, which keeps standard output
        // free for the CSV.
        QVERIFY2(errores.contains(QStringLiteral(" 2026 guardada")), qPrintable(errores));
        // Exactly the chosen set: D loses its tick, the other commune and year keep theirs.
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{0, 1, 1, 0, 1, 1}));
    }

    void porBCEnPantalla() {
        QString salida, errores;
        QCOMPARE(correr({QStringLiteral("13101"),
                         QStringLiteral("100,0"),
                         QStringLiteral("bc"),
                         false,
                         {},
                         QStringLiteral("2026")},
                        &salida, &errores),
                 0);
        const QStringList lineas = salida.split(QLatin1Char('\n'));
        // By ratio, A comes first (2.0 beats 1.9); its 60 leaves 40, which is less than B's or C's
        // 50, so A stands alone. A's section ends come from fixtura::tramo, and its B/C of 2
        // prints without decimals.
        QCOMPARE(lineas.at(1), QStringLiteral("%1;A;ÚNICA;1;2;60;2;60;60").arg(ids[0]));
        QVERIFY2(lineas.at(2).contains(QStringLiteral("1 proyecto; costo 60 UF; saldo 40,0 UF")),
                 qPrintable(lineas.at(2)));
        // With saving off the ticks stay exactly as seeded.
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{0, 0, 1, 1, 1, 1}));
    }

    // A year without projects has an empty programme, not last year's.
    void anoSinProyectos() {
        QString salida, errores;
        // Commune 13101 has projects only in 2025 and 2026. Asking for 2027 gives status 1 instead
        // of falling back to another year.
        QCOMPARE(correr({QStringLiteral("13101"),
                         QStringLiteral("100"),
                         QStringLiteral("optimo"),
                         true,
                         {},
                         QStringLiteral("2027")},
                        &salida, &errores),
                 1);
        QVERIFY2(errores.contains(QStringLiteral("no tiene proyectos guardados del año 2027")),
                 qPrintable(errores));
        QVERIFY(salida.isEmpty());
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{0, 0, 1, 1, 1, 1}));
    }

    // Refused input changes nothing and writes no file.
    void entradaRechazada_data() {
        QTest::addColumn<QString>("comuna");
        QTest::addColumn<QString>("presupuesto");
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<QString>("ano");
        QTest::addColumn<QString>("mensaje");
        // A zero budget gets its own message, separate from text that does not parse.
        QTest::newRow("cero") << "13101"
                              << "0"
                              << "optimo"
                              << "2026"
                              << "mayor que cero";
        QTest::newRow("negativo") << "13101"
                                  << "-5"
                                  << "optimo"
                                  << "2026"
                                  << "no válido";
        QTest::newRow("letras") << "13101"
                                << "mil"
                                << "optimo"
                                << "2026"
                                << "no válido";
        // Only the comma marks decimals: 1234.5 is refused, while 12.345,6 is accepted in
        // presupuestoLeido.
        QTest::newRow("punto decimal") << "13101"
                                       << "1234.5"
                                       << "optimo"
                                       << "2026"
                                       << "no válido";
        // More than two decimals is refused.
        QTest::newRow("tres decimales") << "13101"
                                        << "12,345"
                                        << "optimo"
                                        << "2026"
                                        << "no válido";
        QTest::newRow("comuna inexistente") << "99999"
                                            << "100"
                                            << "optimo"
                                            << "2026"
                                            << "código «99999»";
        // 13103 gives a different message from 99999, so this row reaches a commune that is found
        // but has no stored projects.
        QTest::newRow("sin proyectos") << "13103"
                                       << "100"
                                       << "optimo"
                                       << "2026"
                                       << "no tiene proyectos";
        QTest::newRow("método") << "13101"
                                << "100"
                                << "mejor"
                                << "2026"
                                << "Método desconocido";
        // The year must be exactly four digits; letters and a two-digit year both fail with the
        // same message.
        QTest::newRow("año con letras") << "13101"
                                        << "100"
                                        << "optimo"
                                        << "dos mil"
                                        << "cuatro cifras";
        QTest::newRow("año de dos cifras") << "13101"
                                           << "100"
                                           << "optimo"
                                           << "26"
                                           << "cuatro cifras";
        // Only a file can be written over; a server is no file.
        if (!pruebas::probarPostgres())
            QTest::newRow("salida sobre la base") << "13101"
                                                  << "100"
                                                  << "optimo"
                                                  << "2026"
                                                  << "es la base de datos";
    }
    void entradaRechazada() {
        QFETCH(QString, comuna);
        QFETCH(QString, presupuesto);
        QFETCH(QString, metodo);
        QFETCH(QString, ano);
        QFETCH(QString, mensaje);
        // Only the row tagged "salida sobre la base" aims the output at the database's own file;
        // every other row aims at a CSV in the temporary folder.
        const QString archivo = QTest::currentDataTag() == QLatin1String("salida sobre la base")
                                    ? base->ruta
                                    : base->dir.filePath(QStringLiteral("programa.csv"));
        // Read before the run, so the comparison afterwards shows that a refused run neither wrote
        // nor truncated the output.
        const QByteArray antes = leer(archivo);
        QString salida, errores;
        // An output the guard refuses is a command that cannot run, not a refused input.
        const int esperado =
            QTest::currentDataTag() == QLatin1String("salida sobre la base") ? 2 : 1;
        // The save flag is always on here, so a refused run that wrote anything would show up in
        // the ticks or in the file.
        QCOMPARE(correr({comuna, presupuesto, metodo, true, archivo, ano}, &salida, &errores),
                 esperado);
        QVERIFY2(errores.contains(mensaje), qPrintable(errores));
        QCOMPARE(leer(archivo), antes);
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{0, 0, 1, 1, 1, 1}));
    }

    // Each row pairs the budget text typed by a user with the number leerPresupuesto must return.
    void presupuestoLeido_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("valor");
        QTest::newRow("entero") << "12345" << 12345.0;
        // The dot groups thousands and the comma marks decimals.
        QTest::newRow("miles y decimal") << "12.345,6" << 12345.6;
        QTest::newRow("sin miles") << "12345,6" << 12345.6;
        // Two decimals, as the budget field takes them.
        QTest::newRow("dos decimales") << "150.000,25" << 150000.25;
    }
    void presupuestoLeido() {
        QFETCH(QString, texto);
        QFETCH(double, valor);
        // A refused text would return an empty optional, which fails this comparison.
        QCOMPARE(plan::leerPresupuesto(texto), std::optional<double>(valor));
    }
};

TELPA_PRUEBA(TestComandoPrograma)
#include "TestComandoPrograma.moc"
