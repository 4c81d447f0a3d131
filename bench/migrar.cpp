// migrar of the national file (a million projects, about 350 MB) to a PostgreSQL server and back
// to a new file, each way in a child process of its own so that its peak memory (VmHWM) is its
// own.
//
// Usage (an empty database on a server of its own), in one line:
//   scripts/con-postgresql.sh sh -c
//       'TELPA_BENCH_BASE=$TELPA_PRUEBAS_POSTGRESQL build/bench/bench_migrar [proyectos]'
#include "Medicion.h"
#include "Nacional.h"

#include "db/CopiaBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Peak resident memory of this process, in MB.
double picoMemoria() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith("VmHWM:"))
                return l.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

int caso(const QString& que, const QString& origen, const QString& destino) {
    QString salida, errores;
    QTextStream out(&salida), err(&errores);
    QElapsedTimer t;
    t.start();
    const int estado = db::migrarBase(origen, destino, true, out, err);
    out.flush();
    err.flush();
    if (estado != 0) {
        std::fprintf(stderr, "%s", qUtf8Printable(errores));
        return 1;
    }
    std::printf("migrar %-40s %8.1f s, memoria máxima %6.1f MB (límite 200 MB) %s\n",
                qUtf8Printable(que), t.nsecsElapsed() / 1e9, picoMemoria(),
                picoMemoria() <= 200 ? "cumple" : "NO CUMPLE");
    return picoMemoria() <= 200 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--caso"))
        return caso(args.at(2), args.at(3), args.at(4));

    const QString servidor = qEnvironmentVariable("TELPA_BENCH_BASE");
    if (!servidor.startsWith(QLatin1String("postgresql://"))) {
        std::fprintf(stderr, "TELPA_BENCH_BASE debe ser una base PostgreSQL "
                             "(postgresql://usuario@127.0.0.1:PUERTO/base)\n");
        return 2;
    }
    const int proyectos = args.size() > 1 ? args.at(1).toInt() : 1000000;
    const QString archivo = bancos::baseNacional(proyectos);
    QTemporaryDir dir;
    const QString vuelta = dir.filePath(QStringLiteral("vuelta.sqlite"));
    int fallos = 0;
    for (const auto& [que, origen, destino] :
         {std::tuple{QStringLiteral("del archivo al servidor"), archivo, servidor},
          std::tuple{QStringLiteral("del servidor a un archivo nuevo"), servidor, vuelta}}) {
        QProcess hijo;
        hijo.setProcessChannelMode(QProcess::ForwardedChannels);
        hijo.start(app.applicationFilePath(), {QStringLiteral("--caso"), que, origen, destino});
        if (!hijo.waitForFinished(-1) || hijo.exitCode() != 0)
            ++fallos;
    }
    return fallos == 0 ? 0 : 1;
}
