// Commands on a shared database over a network: "programa --guardar" of a 3 000-project commune
// and "evaluar --guardar" of 10 000 sections, each run whole as the command line runs it
// (connecting included), through tools/relevo_latencia.py, which adds a 2,5 ms round trip
// between the program and the PostgreSQL server. The relay counts the statements each run
// sends.
//
// Usage (an empty database on a server of its own), in one line:
//   scripts/con-postgresql.sh --duradero sh -c
//       'TELPA_BENCH_BASE=$TELPA_PRUEBAS_POSTGRESQL build/bench/bench_red [repeticiones
//       [ida_vuelta_ms]]'
#include "Campanas.h"
#include "Dobles.h"
#include "FixturaPlan.h"
#include "Medicion.h"

#include "app/Module1.h"
#include "app/Ordenes.h"
#include "db/Consulta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace {

constexpr int kProyectos = 3000;
constexpr int kSecciones = 10000;

// Runs one command line in this process, as the program would; aborts on an unexpected status.
double orden(const QStringList& argumentos) {
    QString salida, errores;
    QTextStream out(&salida), err(&errores);
    platform::RelojFijo reloj(QDateTime::currentDateTime());
    QElapsedTimer t;
    t.start();
    const app::Llamada llamada = app::analizar(argumentos);
    if (!llamada.error.isEmpty())
        qFatal("%s", qUtf8Printable(llamada.error));
    const int estado = app::ejecutarOrden(llamada, llamada.rutaBase, reloj, out, err);
    Module1::cerrar();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (estado != 0)
        qFatal("estado %d: %s", estado, qUtf8Printable(errores.left(2000)));
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int veces = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    // A second argument changes the added round trip (0: the relay's own passage only).
    const double kIdaVueltaMs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 2.5;
    const QString base = qEnvironmentVariable("TELPA_BENCH_BASE");
    if (!base.startsWith(QLatin1String("postgresql://"))) {
        std::fprintf(stderr, "TELPA_BENCH_BASE debe ser una base PostgreSQL vacía "
                             "(postgresql://usuario@127.0.0.1:PUERTO/base)\n");
        return 2;
    }

    // The commune, written straight to the server.
    if (const db::Apertura a = Module1::abrir(base); !a.ok)
        qFatal("%s", qUtf8Printable(a.error));
    fixtura::insertar(fixtura::comunaGrande(kProyectos));
    Module1::cerrar();

    QUrl url(base);
    QProcess relevo;
    relevo.setProcessChannelMode(QProcess::SeparateChannels);
    relevo.setReadChannel(QProcess::StandardOutput);
    relevo.start(QStringLiteral("python3"),
                 {QStringLiteral(TELPA_DIR_FUENTES "/tools/relevo_latencia.py"),
                  QStringLiteral("--destino"),
                  QStringLiteral("%1:%2").arg(url.host()).arg(url.port(5432)),
                  QStringLiteral("--ida-vuelta-ms"), QString::number(kIdaVueltaMs),
                  QStringLiteral("--contar")});
    if (!relevo.waitForStarted() || !relevo.waitForReadyRead(10000))
        qFatal("el relevo no arrancó");
    // "relevo 127.0.0.1:PUERTO -> ..."
    const QString linea = QString::fromUtf8(relevo.readLine()).trimmed();
    std::printf("%s\n", qUtf8Printable(linea));
    url.setPort(linea.section(u' ', 1, 1).section(u':', 1, 1).toInt());
    const QString lejana = url.toString();
    // The server's password file names its port; the relay's is another.
    QTemporaryDir claves;
    if (const QString pgpass = qEnvironmentVariable("PGPASSFILE"); !pgpass.isEmpty()) {
        QFile origen(pgpass), copia(claves.filePath(QStringLiteral("pgpass")));
        if (!origen.open(QIODevice::ReadOnly) ||
            !copia.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            qFatal("PGPASSFILE");
        for (const QByteArray& l : origen.readAll().split('\n'))
            if (QList<QByteArray> campos = l.split(':'); campos.size() >= 5) {
                campos[1] = QByteArray::number(url.port());
                copia.write(campos.join(':') + '\n');
            }
        copia.close();
        qputenv("PGPASSFILE", copia.fileName().toLocal8Bit());
    }
    const auto sentencias = [&relevo] {
        relevo.waitForReadyRead(200);
        const QStringList lineas =
            QString::fromUtf8(relevo.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return lineas.isEmpty() ? QString() : lineas.last();
    };

    QTemporaryDir dir;
    bool ok = true;
    std::printf("a través del relevo (%.1f ms de ida y vuelta añadidos), mediana de %d\n",
                kIdaVueltaMs, veces);
    for (const char* metodo : {"bc", "optimo"}) {
        const double ms = medir(
            veces, [] {},
            [&] {
                orden({QStringLiteral("programa"), QStringLiteral("--comuna"),
                       QStringLiteral("13101"), QStringLiteral("--presupuesto"),
                       QStringLiteral("5.000.000"), QStringLiteral("--metodo"),
                       QLatin1String(metodo), QStringLiteral("--guardar"),
                       QStringLiteral("--salida"), dir.filePath(QStringLiteral("programa.csv")),
                       QStringLiteral("--base-datos"), lejana});
            });
        const QString que = QStringLiteral("programa --guardar, %1 proyectos, --metodo %2")
                                .arg(kProyectos)
                                .arg(QLatin1String(metodo));
        ok &= informar(qUtf8Printable(que), ms, 500);
        std::printf("  %s\n", qUtf8Printable(sentencias()));
    }

    const QString campana = dir.filePath(QStringLiteral("campana.csv"));
    bancos::generarCsv(campana, kSecciones);
    // Each store starts from the commune alone: the sections stored by the run before would
    // be refused as duplicates. Through the relay, whose port the password file now names.
    const auto quitarCampana = [&] {
        if (const db::Apertura a = Module1::abrir(lejana); !a.ok)
            qFatal("%s", qUtf8Printable(a.error));
        QString error;
        for (const char* tabla : {"ResultProcesam", "InformacionProcesada", "InformacionTerreno"})
            if (!db::ejecutar(
                    Module1::conexion(),
                    QStringLiteral("DELETE FROM %1 WHERE idProyecto > ?").arg(QLatin1String(tabla)),
                    {kProyectos}, &error))
                qFatal("%s", qUtf8Printable(error));
        // The network sections the run created, so that the next creates them again.
        if (!db::ejecutar(Module1::conexion(),
                          QStringLiteral("DELETE FROM Tramos WHERE idTramo NOT IN (SELECT idTramo"
                                         " FROM InformacionTerreno WHERE idTramo IS NOT NULL)"),
                          {}, &error))
            qFatal("%s", qUtf8Printable(error));
        Module1::cerrar();
    };
    const double ms = medir(std::min(veces, 3), quitarCampana, [&] {
        orden({QStringLiteral("evaluar"), campana, QStringLiteral("--guardar"),
               QStringLiteral("--salida"), dir.filePath(QStringLiteral("salida.csv")),
               QStringLiteral("--base-datos"), lejana});
    });
    ok &= informar("evaluar --guardar, 10 000 tramos de CSV", ms, 3000);
    std::printf("  %s\n", qUtf8Printable(sentencias()));

    relevo.terminate();
    relevo.waitForFinished(5000);
    return ok ? 0 : 1;
}
