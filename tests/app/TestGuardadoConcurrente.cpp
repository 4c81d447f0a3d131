/*
 * Starts two separate copies of the built command-line program. Each evaluates and saves its own
 * generated campaign file into one temporary database at the same time. SQL counts afterwards
 * check that the concurrent saves neither collided nor lost anything. campana builds each file as
 * a header of the survey column names plus one line per section, where only the third field
 * varies, so every section stays distinct after saving. contar runs a single-value query on the
 * test's own connection.
 */
#include "RegistroPruebas.h"

#include "BaseTemporal.h"
#include "db/Consulta.h"
#include "evaluation/ColumnasEncuesta.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

// Two program instances storing campaigns into one case database at the same moment.
class TestGuardadoConcurrente : public QObject {
    Q_OBJECT

    static QString campana(const QDir& dir, const QString& prefijo, int secciones) {
        // The header row is the survey column names joined with semicolons, the same separator the
        // data lines use.
        QByteArray datos =
            evaluation::nombresColumnasEncuesta().join(QLatin1Char(';')).toUtf8() + "\n";
        // Only the third field changes from line to line. With prefix UNO and 500 sections it runs
        // from "UNO 0" to "UNO 499", so the two files never share that value.
        for (int i = 0; i < secciones; ++i)
            datos += QStringLiteral(
                         "15101;;%1 %2;ÚNICA;SAN DIEGO;SANTA ROSA;120,0;7,0;2;HORMIGÓN;REGULAR;"
                         "10;2;2;3,5;4,0;REGULAR;0;0;0;5,1 a 10 mm;3 Medianamente Rugoso;1.200;"
                         "30;12;6;1.500;40;15;8;Si\n")
                         .arg(prefijo)
                         .arg(i)
                         .toUtf8();
        const QString ruta = dir.filePath(prefijo + QStringLiteral(".csv"));
        QFile f(ruta);
        // An empty path signals a failed open or a short write, and the caller checks for it.
        if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size())
            return {};
        return ruta;
    }

    static qint64 contar(const QString& sql) {
        db::Consulta q(BaseTemporal::bd(), sql);
        // Yields -1 when the query fails or returns no row, a value no expected count can equal.
        return q.ejecutar() && q.siguiente() ? q.valor(0).toLongLong() : -1;
    }

private slots:
    // Each save takes project numbers of its own: none shared, none lost, every project whole
    // in the three tables.
    void dosProcesosGuardanALaVez() {
        BaseTemporal base;
        // The program binary is expected one directory above the test executable.
        const QString programa =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../telpavidu");
        QVERIFY2(QFile::exists(programa), qPrintable(programa));
        const int secciones = 500;
        // Both processes are started before either is waited on, so their saves overlap.
        std::unique_ptr<QProcess> procesos[2];
        const QString prefijos[2] = {QStringLiteral("UNO"), QStringLiteral("DOS")};
        for (int i = 0; i < 2; ++i) {
            const QString archivo = campana(QDir(base.dir.path()), prefijos[i], secciones);
            QVERIFY(!archivo.isEmpty());
            procesos[i] = std::make_unique<QProcess>();
            procesos[i]->start(programa,
                               {QStringLiteral("evaluar"), archivo, QStringLiteral("--guardar"),
                                QStringLiteral("--base-datos"), base.ruta});
        }
        for (auto& p : procesos) {
            // Each process gets two minutes; a timeout fails the test.
            QVERIFY(p->waitForFinished(120000));
            // When a process crashes or exits with a non-zero status, its standard error becomes
            // the failure message.
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
        }

        // Two files of 500 sections each, so 1000 projects are expected.
        const qint64 total = 2 * secciones;
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(DISTINCT idProyecto) FROM"
                                       " InformacionTerreno")),
                 total);
        // As many distinct third-field values as projects shows that each generated line was
        // stored exactly once and under its own project.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(DISTINCT CalleCalz) FROM"
                                       " InformacionTerreno")),
                 total);
        // Exactly one row per project in each table rules out duplicated inserts from the two
        // writers.
        for (const char* tabla : {"InformacionTerreno", "InformacionProcesada"})
            QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla))),
                     total);
        // Each project must end up with exactly one selected result row.
        QCOMPARE(
            contar(QStringLiteral("SELECT COUNT(*) FROM ResultProcesam WHERE Seleccionado = 1")),
            total);
        // Every project's rows belong together: its section, its processed data and its result.
        QCOMPARE(
            contar(QStringLiteral(
                "SELECT COUNT(*) FROM InformacionTerreno t"
                " JOIN InformacionProcesada p ON p.idProyecto = t.idProyecto"
                " JOIN ResultProcesam r ON r.idProyecto = t.idProyecto AND r.Seleccionado = 1")),
            total);
    }
};

TELPA_PRUEBA(TestGuardadoConcurrente)
#include "TestGuardadoConcurrente.moc"
