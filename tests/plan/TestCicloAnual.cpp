#include "BaseTemporal.h"
#include "Dobles.h"
#include "FixturaDatos.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "db/Consulta.h"
#include "evaluation/Evaluacion.h"
#include "plan/Ejecuciones.h"
#include "survey/Guardado.h"

#include <QTest>

#include <memory>

namespace {

// A concrete section of Arica surveyed on `fecha` for year `ano`.
RegistroEncuesta seccion(const QString& calle, int ano, QDate fecha, double grietas = 10) {
    RegistroEncuesta r = fixtura::tramoHormigon();
    r.idOficial = QStringLiteral("15101");
    r.calleCalz = calle;
    r.inicioTramo = QStringLiteral("SAN DIEGO");
    r.finTramo = QStringLiteral("SANTA ROSA");
    r.grieFisu = grietas;
    r.reempLosas = 2;
    r.vlFp = 1200;
    r.buFp = 30;
    r.c2eFp = 12;
    r.cMas2eFp = 6;
    r.vlPp = 1500;
    r.buPp = 40;
    r.c2ePp = 15;
    r.cMas2ePp = 8;
    r.anoPostulacion = ano;
    r.fechaInspeccion = fecha;
    return r;
}

QList<qint64> numeros(const plan::LecturaPendientes& l) {
    QList<qint64> n;
    for (const plan::Pendiente& p : l.pendientes)
        n.append(p.idProyecto);
    return n;
}

int cuenta(const QString& sentencia) {
    pruebas::Sql q;
    return q.exec(sentencia) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// Two seasons of one commune through the core: inspect, programme, execute, inspect again,
// carry over what is still waiting.
class TestCicloAnual : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;
    platform::RelojFijo reloj{QDateTime(QDate(2027, 10, 1), QTime(9, 0))};

    qint64 guardar(const RegistroEncuesta& r) {
        const evaluation::Evaluacion ev = evaluation::evaluar(r, r.idOficial, base->bd());
        if (!ev.ok())
            qFatal("evaluar: %s", qUtf8Printable(ev.error));
        const survey::Guardado g = survey::guardarProyecto(r, *ev.resultado, reloj, base->bd());
        if (!g.ok())
            qFatal("guardar: %s", qUtf8Printable(g.error));
        return g.idProyecto;
    }

private slots:
    void init() { base = std::make_unique<BaseTemporal>(); }
    void cleanup() { base.reset(); }

    void dosTemporadas() {
        const QString comuna = QStringLiteral("15101");
        // 2026: three sections surveyed; two programmed, one of them executed.
        const qint64 a = guardar(seccion(QStringLiteral("A"), 2026, {2026, 3, 10}));
        const qint64 b = guardar(seccion(QStringLiteral("B"), 2026, {2026, 3, 11}));
        const qint64 c = guardar(seccion(QStringLiteral("C"), 2026, {2026, 3, 12}));
        QString error;
        QVERIFY2(db::ejecutar(base->bd(),
                              QStringLiteral("UPDATE ResultProcesam SET InclProgram = TRUE"
                                             " WHERE idProyecto IN (?, ?)"),
                              {a, b}, &error),
                 qPrintable(error));
        QCOMPARE(plan::marcarEjecutada(a, 2026, 950.5, base->bd()), QString());
        QCOMPARE(numeros(plan::leerPendientes(comuna, 2026, base->bd())), QList<qint64>());
        QCOMPARE(numeros(plan::leerPendientes(comuna, 2027, base->bd())), (QList<qint64>{b, c}));

        // 2027: B surveyed again (worse); only C is still waiting from last year.
        const qint64 b2 = guardar(seccion(QStringLiteral("b"), 2027, {2027, 9, 1}, 40));
        const plan::LecturaPendientes l = plan::leerPendientes(comuna, 2027, base->bd());
        QVERIFY2(l.ok(), qPrintable(l.error));
        QCOMPARE(numeros(l), QList<qint64>{c});
        QCOMPARE(l.pendientes.first().ano, 2026);
        QCOMPARE(l.pendientes.first().fecha, QDate(2026, 3, 12));
        QVERIFY(!l.pendientes.first().programado);

        // Brought into 2027: a new inspection of C, same survey and day, evaluated anew.
        const plan::Traidos t = plan::traerPendientes(comuna, {c}, 2027, reloj, base->bd());
        QVERIFY2(t.ok(), qPrintable(t.error));
        QCOMPARE(t.ids.size(), 1);
        const qint64 c2 = t.ids.first();
        pruebas::Sql q;
        q.prepare(QStringLiteral("SELECT t.AnoPostulacion, t.FechaInspeccion, t.idTramo,"
                                 " (SELECT idTramo FROM InformacionTerreno WHERE idProyecto = ?),"
                                 " r.Presupuesto FROM InformacionTerreno t JOIN ResultProcesam r"
                                 " ON r.idProyecto = t.idProyecto WHERE t.idProyecto = ?"));
        q.addBindValue(c);
        q.addBindValue(c2);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), 2027);
        QCOMPARE(q.value(1).toString(), QStringLiteral("2026-03-12"));
        QCOMPARE(q.value(2).toLongLong(), q.value(3).toLongLong());
        QVERIFY(q.value(4).toDouble() > 0);
        QCOMPARE(numeros(plan::leerPendientes(comuna, 2027, base->bd())), QList<qint64>());
        QCOMPARE(numeros(plan::leerPendientes(comuna, 2028, base->bd())), (QList<qint64>{b2, c2}));

        // Brought again, by a second user who did not see it go: refused, nothing stored.
        const int antes = cuenta(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno"));
        const plan::Traidos otra = plan::traerPendientes(comuna, {c}, 2027, reloj, base->bd());
        QVERIFY2(otra.error.contains(QStringLiteral("ya no está pendiente")),
                 qPrintable(otra.error));
        QVERIFY(otra.ids.isEmpty());
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno")), antes);

        // The executed mark undone: A waits again.
        QCOMPARE(plan::desmarcarEjecutada(a, base->bd()), QString());
        QCOMPARE(numeros(plan::leerPendientes(comuna, 2027, base->bd())), QList<qint64>{a});
        // A mark replaced keeps one row; a bad year or cost and a missing project are told.
        QCOMPARE(plan::marcarEjecutada(a, 2027, std::nullopt, base->bd()), QString());
        QCOMPARE(plan::marcarEjecutada(a, 2027, 10, base->bd()), QString());
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM Ejecuciones")), 1);
        QVERIFY(!plan::marcarEjecutada(a, 1999, {}, base->bd()).isEmpty());
        QVERIFY(!plan::marcarEjecutada(a, 2027, -1, base->bd()).isEmpty());
        QVERIFY(plan::marcarEjecutada(999999, 2027, {}, base->bd())
                    .contains(QStringLiteral("ya no existe")));
    }
};

TELPA_PRUEBA(TestCicloAnual)
#include "TestCicloAnual.moc"
