/*
 * Tests how survey saves map each survey's street, carriageway and two endpoints onto one row of
 * Tramos, and how sections are renamed, merged and listed. Single saves go through
 * guardarProyecto, and campaigns go through an EscritorProyectos used as preparar, escribir for
 * each survey, then terminar, inside a db::Transaccion the test confirms. Each test runs on a
 * fresh BaseTemporal made in init and dropped in cleanup, with saves timed by a fixed clock.
 * Results are read back with direct SQL. The concurrent tests open two named connections to the
 * same file in two threads, and each thread waits until both are open so their work overlaps.
 */
#include "BaseTemporal.h"
#include "Dobles.h"
#include "DosUsuarios.h"
#include "FixturaDatos.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "app/Module1.h"
#include "db/BaseDatos.h"
#include "db/Consulta.h"
#include "survey/Guardado.h"
#include "survey/Tramos.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

using survey::NombreTramo;

// A surveyed concrete section of `comuna` named `n`, inspected on `fecha` for year `ano`.
RegistroEncuesta encuesta(const NombreTramo& n, const QString& comuna = QStringLiteral("13101"),
                          int ano = 0, QDate fecha = {}) {
    // Only naming, commune, year and date are overwritten on the fixture's concrete section; the
    // defaults ano 0 and a null date leave the save to choose them, as anoYFechaDeLaInspeccion
    // checks.
    RegistroEncuesta r = fixtura::tramoHormigon();
    r.idOficial = comuna;
    r.calleCalz = n.calle;
    r.identifCalz = n.calzada;
    r.inicioTramo = n.desde;
    r.finTramo = n.hasta;
    r.anoPostulacion = ano;
    r.fechaInspeccion = fecha;
    return r;
}

// A fixed concrete result in which only p varies, so fusionar can tell from p (4 or 5) which
// inspection the listing reports as last.
evaluation::Resultado resultado(float p = 2.5f) {
    evaluation::Resultado r;
    r.hormigon = true;
    r.indiceGr = 10;
    r.c1 = 2;
    r.c2 = 1.5f;
    r.p = p;
    r.casoTipo = QStringLiteral("322");
    r.polSugerida = evaluation::kAccionSelloGrietas;
    r.referidoPol = QStringLiteral("A");
    r.bc = 1.5;
    r.presupuesto = 100;
    return r;
}

// The reference spelling the identity rows are compared against.
const NombreTramo kMatta{QStringLiteral("AV. MATTA"), QStringLiteral("ÚNICA"),
                         QStringLiteral("SAN DIEGO"), QStringLiteral("SANTA ROSA")};

// One value of a project's survey row.
QVariant columna(qint64 idProyecto, const QString& nombre) {
    pruebas::Sql q;
    // The column name is spliced into the SQL, so callers pass literal InformacionTerreno columns;
    // a failed query or missing row gives an invalid QVariant, which tramoDe turns into 0.
    q.prepare(QStringLiteral("SELECT %1 FROM InformacionTerreno WHERE idProyecto = ?").arg(nombre));
    q.addBindValue(idProyecto);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

int cuenta(const QString& sentencia) {
    pruebas::Sql q;
    // -1 on failure, so a broken query never passes for a real count.
    return q.exec(sentencia) && q.next() ? q.value(0).toInt() : -1;
}

NombreTramo nombreGuardado(qint64 idTramo) {
    pruebas::Sql q;
    q.prepare(QStringLiteral("SELECT CalleCalz, IdentifCalz, InicioTramo, FinTramo FROM Tramos"
                             " WHERE idTramo = ?"));
    q.addBindValue(idTramo);
    // An unknown section gives an empty name.
    if (!q.exec() || !q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString()};
}

} // namespace

// Lets NombreTramo be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(survey::NombreTramo)

class TestTramos : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;
    // Saves without a date fall back to this day, giving year 2026, date "2026-10-05" and
    // AnoInform "05-10-26".
    platform::RelojFijo reloj{QDateTime(QDate(2026, 10, 5), QTime(9, 0))};

    // A failed save is only logged; the caller gets g.idProyecto as returned and checks it itself.
    qint64 guardar(const RegistroEncuesta& r, float p = 2.5f) {
        const survey::Guardado g = survey::guardarProyecto(r, resultado(p), reloj, base->bd());
        if (!g.ok())
            qWarning("%s", qUtf8Printable(g.error));
        return g.idProyecto;
    }
    qint64 tramoDe(qint64 idProyecto) {
        return columna(idProyecto, QStringLiteral("idTramo")).toLongLong();
    }

private slots:
    // A new database for every test and every data row, so section counts start from zero.
    void init() { base = std::make_unique<BaseTemporal>(); }
    void cleanup() { base.reset(); }

    // Two spellings name one section when they differ only in case, accents or blanks.
    void identidad_data() {
        QTest::addColumn<NombreTramo>("otro");
        QTest::addColumn<bool>("mismo");
        const auto con = [](QString calle, QString calzada, QString desde, QString hasta) {
            return NombreTramo{calle, calzada, desde, hasta};
        };
        QTest::newRow("igual") << kMatta << true;
        QTest::newRow("minúsculas") << con("av. matta", "única", "san diego", "santa rosa") << true;
        QTest::newRow("sin tildes") << con("AV. MATTA", "UNICA", "SAN DIEGO", "SANTA ROSA") << true;
        QTest::newRow("espacios repetidos y en los bordes")
            << con("  AV.  MATTA ", "ÚNICA", "SAN   DIEGO", "SANTA ROSA ") << true;
        QTest::newRow("tilde en la calle")
            << con("AV. MATTÁ", "Única", "SAN DIEGO", "SANTA ROSA") << true;
        QTest::newRow("otra calzada")
            << con("AV. MATTA", "NORTE", "SAN DIEGO", "SANTA ROSA") << false;
        QTest::newRow("extremos invertidos")
            << con("AV. MATTA", "ÚNICA", "SANTA ROSA", "SAN DIEGO") << false;
        // "AV MATTA" without the dot is another street: punctuation counts, unlike case, accents
        // and blanks.
        QTest::newRow("otra calle") << con("AV MATTA", "ÚNICA", "SAN DIEGO", "SANTA ROSA") << false;
        // A name with an empty endpoint never joins a complete one.
        QTest::newRow("un extremo vacío") << con("AV. MATTA", "ÚNICA", "SAN DIEGO", "") << false;
    }
    void identidad() {
        QFETCH(NombreTramo, otro);
        QFETCH(bool, mismo);
        // kMatta is saved first; the second save either joins its section or creates a second one.
        const qint64 a = guardar(encuesta(kMatta));
        const qint64 b = guardar(encuesta(otro));
        QVERIFY(a > 0 && b > 0);
        QCOMPARE(tramoDe(a) == tramoDe(b), mismo);
        // One section when the spellings match, two otherwise.
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM Tramos")), mismo ? 1 : 2);
        // The section shows the spelling used last.
        QCOMPARE(nombreGuardado(tramoDe(b)), otro);
        // The same street in another commune is another section.
        const qint64 c = guardar(encuesta(kMatta, QStringLiteral("13114")));
        // The commune is part of a section's identity, so c gets a third section.
        QVERIFY(tramoDe(c) != tramoDe(a) && tramoDe(c) != tramoDe(b));
    }

    // The save stores the inspection's year and day, or the day of the save and its year.
    void anoYFechaDeLaInspeccion() {
        // An explicit year 2027 and date are stored as given, even with the year after the date's.
        const qint64 dado = guardar(encuesta(kMatta, QStringLiteral("13101"), 2027, {2026, 9, 30}));
        QCOMPARE(columna(dado, QStringLiteral("AnoPostulacion")).toInt(), 2027);
        QCOMPARE(columna(dado, QStringLiteral("FechaInspeccion")).toString(),
                 QStringLiteral("2026-09-30"));
        // Without year or date, the fixed clock supplies both.
        const qint64 delDia = guardar(encuesta(kMatta));
        QCOMPARE(columna(delDia, QStringLiteral("AnoPostulacion")).toInt(), 2026);
        QCOMPARE(columna(delDia, QStringLiteral("FechaInspeccion")).toString(),
                 QStringLiteral("2026-10-05"));
        // AnoInform is stored as day-month-two-digit-year text.
        QCOMPARE(columna(delDia, QStringLiteral("AnoInform")).toString(),
                 QStringLiteral("05-10-26"));
    }

    // A campaign links its rows the same way and counts new and known sections once each.
    void escritorCuentaTramos() {
        // Saved beforehand, so the campaign finds kMatta as a known section.
        guardar(encuesta(kMatta));
        db::Transaccion t(base->bd());
        QVERIFY(t.iniciada());
        survey::EscritorProyectos escritor(base->bd(), reloj);
        QString error;
        QVERIFY2(escritor.preparar(&error), qPrintable(error));
        const evaluation::Resultado r = resultado();
        const survey::ValoresGuardados v = survey::valoresGuardados(r);
        const NombreTramo otra{QStringLiteral("BANDERA"), QStringLiteral("ÚNICA"),
                               QStringLiteral("A"), QStringLiteral("B")};
        // Four surveys: kMatta known, otra new, then each repeated; repeats are not counted again,
        // giving 1 new and 1 known.
        for (const NombreTramo& n : {kMatta, otra, otra, kMatta})
            QVERIFY2(escritor.escribir(encuesta(n), r, v, &error) > 0, qPrintable(error));
        QVERIFY2(escritor.terminar(&error), qPrintable(error));
        QVERIFY(t.confirmar());
        QCOMPARE(escritor.tramosNuevos(), 1);
        QCOMPARE(escritor.tramosConocidos(), 1);
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM Tramos")), 2);
        // The single save and the four campaign rows refer to exactly two sections.
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(DISTINCT idTramo) FROM InformacionTerreno")),
                 2);
    }

    // A campaign longer than a statement's rows, a new section every other survey and the
    // second spelled otherwise: the sections, numbered ahead and written in batches, reach the
    // database before the surveys that refer to them and keep the latest spelling.
    void campanaLargaCreaTramosEnLotes() {
        // A section from a single save before the campaign, which no campaign survey may reuse.
        const qint64 conocido = tramoDe(guardar(encuesta(kMatta)));
        constexpr int kEncuestas = 2500;
        db::Transaccion t(base->bd());
        QVERIFY(t.iniciada());
        survey::EscritorProyectos escritor(base->bd(), reloj);
        QString error;
        QVERIFY2(escritor.preparar(&error), qPrintable(error));
        const evaluation::Resultado r = resultado();
        const survey::ValoresGuardados v = survey::valoresGuardados(r);
        QList<qint64> ids;
        for (int i = 0; i < kEncuestas; ++i) {
            // Surveys i and i+1 share street i/2, the odd one in lower case: i=0 gives "CALLE 0",
            // i=1 "calle 0", so 2500 surveys name 1250 sections.
            const QString calle = QStringLiteral("CALLE %1").arg(i / 2);
            const NombreTramo n{i % 2 ? calle.toLower() : calle, QStringLiteral("ÚNICA"),
                                QStringLiteral("A"), QStringLiteral("B")};
            ids << escritor.escribir(encuesta(n), r, v, &error);
            QVERIFY2(ids.last() > 0, qPrintable(error));
        }
        // A final kMatta survey is the campaign's one known section.
        QVERIFY2(escritor.escribir(encuesta(kMatta), r, v, &error) > 0, qPrintable(error));
        QVERIFY2(escritor.terminar(&error), qPrintable(error));
        QVERIFY(t.confirmar());
        QCOMPARE(escritor.tramosNuevos(), kEncuestas / 2);
        QCOMPARE(escritor.tramosConocidos(), 1);
        // 1250 new sections plus kMatta's gives 1251 rows.
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM Tramos")), kEncuestas / 2 + 1);
        // The join counts only surveys whose section row exists: 2500 campaign surveys, the final
        // kMatta and the earlier single save make 2502.
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno t"
                                       " JOIN Tramos s ON s.idTramo = t.idTramo")),
                 kEncuestas + 2);
        QCOMPARE(tramoDe(ids.at(0)), tramoDe(ids.at(1)));
        // Survey 2 begins the next street, so its section differs.
        QVERIFY(tramoDe(ids.at(0)) != tramoDe(ids.at(2)));
        // The campaign's first new section differs from the section saved before it.
        QVERIFY(tramoDe(ids.at(0)) != conocido);
        // The last id is survey 2499, odd, so the section keeps the lower-case "calle 1249"
        // written last.
        QCOMPARE(nombreGuardado(tramoDe(ids.last())).calle,
                 QStringLiteral("calle %1").arg(kEncuestas / 2 - 1));
        // A single save afterwards takes a number after the campaign's.
        QVERIFY(tramoDe(guardar(encuesta({QStringLiteral("OTRA"), QStringLiteral("ÚNICA"),
                                          QStringLiteral("A"), QStringLiteral("B")}))) >
                tramoDe(ids.last()));
    }

    // Two campaigns into one commune at once, both creating the same new section: both are
    // stored whole, on one section.
    void dosCampanasCreanElMismoTramo() {
        // Each thread opens its own named connection on this file instead of sharing the test's.
        const QString ruta = base->ruta;
        const NombreTramo nuevo{QStringLiteral("LOS ALERCES"), QStringLiteral("ÚNICA"),
                                QStringLiteral("A"), QStringLiteral("B")};
        QString errores[2];
        // Both threads raise this after opening and spin until it reaches 2, so both start their
        // transactions nearly together.
        std::atomic<int> listos{0};
        const auto usuario = [&](int i) {
            const QString nombre = QStringLiteral("campana%1").arg(i);
            {
                const db::Apertura ap = db::abrirBaseDatos(ruta, nombre);
                if (!ap.ok) {
                    errores[i] = QStringLiteral("apertura: ") + ap.error;
                    return;
                }
                ++listos;
                while (listos < 2)
                    QThread::yieldCurrentThread();
                const QSqlDatabase bd = QSqlDatabase::database(nombre, false);
                db::Transaccion t(bd);
                survey::EscritorProyectos escritor(bd, reloj);
                const evaluation::Resultado r = resultado();
                const survey::ValoresGuardados v = survey::valoresGuardados(r);
                // The chain stops at the first failing step, whose message stays in e; only a
                // failed confirmar copies t.error().
                QString& e = errores[i];
                if (!t.iniciada())
                    e = t.error();
                else if (escritor.preparar(&e) && escritor.escribir(encuesta(nuevo), r, v, &e) &&
                         escritor.escribir(encuesta(nuevo), r, v, &e) && escritor.terminar(&e) &&
                         !t.confirmar())
                    e = t.error();
            }
            db::cerrarBaseDatos(nombre);
        };
        QVERIFY(pruebas::enDosHilos(usuario, 60000));
        QVERIFY2(errores[0].isEmpty() && errores[1].isEmpty(),
                 qPrintable(errores[0] + QLatin1Char('|') + errores[1]));
        // Two campaigns of two surveys each end on one section: one Tramos row and four joined
        // surveys.
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM Tramos")), 1);
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno t"
                                       " JOIN Tramos s ON s.idTramo = t.idTramo")),
                 4);
    }

    // A new name reaches the section and every inspection of it; another section's name is
    // refused and nothing changes.
    void renombrar() {
        // a and b are two inspections of one section; otro gets its own section.
        const qint64 a = guardar(encuesta(kMatta));
        const qint64 b = guardar(encuesta(kMatta));
        const NombreTramo bandera{QStringLiteral("BANDERA"), QStringLiteral("NORTE"),
                                  QStringLiteral("A"), QStringLiteral("B")};
        const qint64 otro = guardar(encuesta(bandera));
        const qint64 tramo = tramoDe(a);

        const NombreTramo nuevo{QStringLiteral("AVENIDA MATTA"), QStringLiteral("ÚNICA"),
                                QStringLiteral("SAN DIEGO"), QStringLiteral("SANTA ROSA")};
        // An empty string means the rename succeeded.
        QCOMPARE(survey::renombrarTramo(tramo, nuevo, base->bd()), QString());
        QCOMPARE(nombreGuardado(tramo), nuevo);
        // The rename also rewrites the street stored in each inspection row.
        for (const qint64 id : {a, b})
            QCOMPARE(columna(id, QStringLiteral("CalleCalz")).toString(), nuevo.calle);
        // A later survey under the new name is an inspection of the same section.
        QCOMPARE(tramoDe(guardar(encuesta(nuevo))), tramo);

        // "bandera" matches BANDERA NORTE under the identity rules, so the rename is refused with
        // a prompt to merge and neither section changes.
        NombreTramo comoOtro = bandera;
        comoOtro.calle = QStringLiteral("bandera");
        const QString error = survey::renombrarTramo(tramo, comoOtro, base->bd());
        QVERIFY2(error.contains(QStringLiteral("fusiónelos")), qPrintable(error));
        QCOMPARE(nombreGuardado(tramo), nuevo);
        QCOMPARE(nombreGuardado(tramoDe(otro)), bandera);
        // An empty name is refused with a message naming the street, and an unknown id with "ya no
        // existe".
        QVERIFY(survey::renombrarTramo(tramo, {}, base->bd()).contains(QStringLiteral("calle")));
        QVERIFY(survey::renombrarTramo(999999, nuevo, base->bd())
                    .contains(QStringLiteral("ya no existe")));
    }

    // A merge keeps every inspection with its results, ticks and executed works, under the kept
    // section's name; the absorbed section is gone.
    void fusionar() {
        // One letter off, so it is saved as a separate section that fusionar then absorbs.
        const NombreTramo typo{QStringLiteral("AV. MATA"), QStringLiteral("ÚNICA"),
                               QStringLiteral("SAN DIEGO"), QStringLiteral("SANTA ROSA")};
        // Three inspections in 2026, 2027 and 2028, with p 2.5, 4 and 5, the last two on the
        // typo's section.
        const qint64 a = guardar(encuesta(kMatta, QStringLiteral("13101"), 2026, {2026, 3, 1}));
        const qint64 b = guardar(encuesta(typo, QStringLiteral("13101"), 2027, {2027, 3, 1}), 4);
        const qint64 c = guardar(encuesta(typo, QStringLiteral("13101"), 2028, {2028, 3, 1}), 5);
        const qint64 queda = tramoDe(a), sale = tramoDe(b);
        QVERIFY(queda != sale);
        QString error;
        // b gets a programme tick and an executed work so the merge must carry both across.
        QVERIFY2(db::ejecutar(base->bd(),
                              QStringLiteral("UPDATE ResultProcesam SET InclProgram = TRUE"
                                             " WHERE idProyecto = ?"),
                              {b}, &error),
                 qPrintable(error));
        QVERIFY2(db::ejecutar(base->bd(),
                              QStringLiteral("INSERT INTO Ejecuciones (idProyecto, Ano, CostoReal)"
                                             " VALUES (?, 2027, 95.5)"),
                              {b}, &error),
                 qPrintable(error));

        QCOMPARE(survey::fusionarTramos(queda, sale, base->bd()), QString());
        for (const qint64 id : {a, b, c}) {
            QCOMPARE(tramoDe(id), queda);
            QCOMPARE(columna(id, QStringLiteral("CalleCalz")).toString(), kMatta.calle);
        }
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM Tramos")), 1);
        // All three processed rows survive the merge.
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM InformacionProcesada")), 3);
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ResultProcesam"
                                       " WHERE InclProgram = TRUE")),
                 1);
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM Ejecuciones")), 1);

        // The list shows one section, its last inspection the 2028 one.
        const survey::LecturaTramos l = survey::leerTramos(QStringLiteral("13101"), base->bd());
        QVERIFY2(l.ok(), qPrintable(l.error));
        QCOMPARE(l.tramos.size(), 1);
        QCOMPARE(l.tramos.first().inspecciones, 3);
        QCOMPARE(l.tramos.first().ultimoProyecto, c);
        QCOMPARE(l.tramos.first().ano, std::optional<int>(2028));
        QCOMPARE(l.tramos.first().fecha, QDate(2028, 3, 1));
        QCOMPARE(l.tramos.first().p, std::optional<double>(5));
        QCOMPARE(l.tramos.first().accion, evaluation::kAccionSelloGrietas);

        // The absorbed section is gone: merging it again is told, and so is another commune.
        error = survey::fusionarTramos(queda, sale, base->bd());
        QVERIFY2(error.contains(QStringLiteral("ya no existe")), qPrintable(error));
        const qint64 lejos = tramoDe(guardar(encuesta(kMatta, QStringLiteral("13114"))));
        // Sections in different communes are refused; the count of 2 shows nothing was removed.
        error = survey::fusionarTramos(queda, lejos, base->bd());
        QVERIFY2(error.contains(QStringLiteral("comunas distintas")), qPrintable(error));
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM Tramos")), 2);
        // Merging a section with itself returns some error.
        QVERIFY(!survey::fusionarTramos(queda, queda, base->bd()).isEmpty());
    }

    // Two users merging the same two sections at once, the same way or crossed: one merge is
    // made whole, the other is told the section is gone, and no inspection is lost.
    void dosUsuariosFusionanALaVez_data() {
        QTest::addColumn<bool>("cruzadas");
        QTest::newRow("la misma fusión") << false;
        QTest::newRow("fusiones cruzadas") << true;
    }
    void dosUsuariosFusionanALaVez() {
        QFETCH(bool, cruzadas);
        const NombreTramo typo{QStringLiteral("AV. MATA"), QStringLiteral("ÚNICA"),
                               QStringLiteral("SAN DIEGO"), QStringLiteral("SANTA ROSA")};
        // a has one inspection and b has two, three in all.
        const qint64 a = tramoDe(guardar(encuesta(kMatta)));
        const qint64 b = tramoDe(guardar(encuesta(typo)));
        guardar(encuesta(typo));
        const QString ruta = base->ruta;
        QString errores[2];
        std::atomic<int> listos{0};
        const auto usuario = [&](int i) {
            const QString nombre = QStringLiteral("usuario%1").arg(i);
            {
                const db::Apertura ap = db::abrirBaseDatos(ruta, nombre);
                if (!ap.ok) {
                    errores[i] = QStringLiteral("apertura: ") + ap.error;
                    return;
                }
                ++listos;
                while (listos < 2)
                    QThread::yieldCurrentThread();
                // In the crossed row, thread 1 merges a into b while thread 0 merges b into a.
                const bool alReves = cruzadas && i == 1;
                errores[i] = survey::fusionarTramos(alReves ? b : a, alReves ? a : b,
                                                    QSqlDatabase::database(nombre, false));
            }
            db::cerrarBaseDatos(nombre);
        };
        QVERIFY(pruebas::enDosHilos(usuario, 60000));
        // Exactly one of the two merges succeeds.
        QVERIFY2(errores[0].isEmpty() != errores[1].isEmpty(),
                 qPrintable(errores[0] + QLatin1Char('|') + errores[1]));
        const QString& fallo = errores[0].isEmpty() ? errores[1] : errores[0];
        QVERIFY2(fallo.contains(QStringLiteral("ya no existe")), qPrintable(fallo));
        // One section remains, holding all three inspections.
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM Tramos")), 1);
        QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno t"
                                       " JOIN Tramos s ON s.idTramo = t.idTramo")),
                 3);
    }

    // A section whose inspections were all removed stays in the list, without one.
    void tramoSinInspecciones() {
        const qint64 a = guardar(encuesta(kMatta));
        QString error;
        // Removes the section's only inspection while leaving its Tramos row.
        QVERIFY2(db::ejecutar(base->bd(),
                              QStringLiteral("DELETE FROM InformacionTerreno WHERE idProyecto = ?"),
                              {a}, &error),
                 qPrintable(error));
        const survey::LecturaTramos l = survey::leerTramos(QStringLiteral("13101"), base->bd());
        QVERIFY2(l.ok(), qPrintable(l.error));
        QCOMPARE(l.tramos.size(), 1);
        QCOMPARE(l.tramos.first().inspecciones, 0);
        // With no inspection, ultimoProyecto is 0 and the year is empty.
        QCOMPARE(l.tramos.first().ultimoProyecto, 0);
        QVERIFY(!l.tramos.first().ano);
    }
};

TELPA_PRUEBA(TestTramos)
#include "TestTramos.moc"
