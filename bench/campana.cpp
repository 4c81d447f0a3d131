// Campaign files taken in through the command's own code: 10 000 sections from a workbook
// (checked and evaluated; then also stored), 100 000 sections from a workbook stored into the
// file with the processor time they take, 200 000 sections from CSV with their peak memory,
// and a 2 MB file of 1 000 000 bad lines. Each case runs in a child process of its own, so its
// peak memory is its own. `bench_campana cpu` runs one case.
#include "survey/Campana.h"
#include "Campanas.h"
#include "Dobles.h"
#include "Medicion.h"
#include "SalidaPruebas.h"
#include "app/Module1.h"
#include "db/Consulta.h"
#include "evaluation/ColumnasEncuesta.h"
#include "formats/LibroXlsx.h"

#include <QFileInfo>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using bancos::generarCsv;
using bancos::seccion;

bool escribir(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
}

// As a user fills the template: captions as headers, numbers as numbers.
void generarXlsx(const QString& ruta, int secciones) {
    formatos::LibroXlsx libro;
    const int h = libro.agregarHoja(QStringLiteral("Campaña"));
    const auto& columnas = evaluation::columnasEncuesta();
    for (int c = 0; c < columnas.size(); ++c)
        libro.texto(h, {1, c + 1}, columnas.at(c).titulo);
    for (int i = 0; i < secciones; ++i) {
        const QStringList celdas = seccion(i);
        for (int c = 0; c < celdas.size(); ++c) {
            bool numero = false;
            const double v = QString(celdas.at(c)).replace(u',', u'.').toDouble(&numero);
            if (numero && c > 0)
                libro.numero(h, {i + 2, c + 1}, v);
            else if (!celdas.at(c).isEmpty())
                libro.texto(h, {i + 2, c + 1}, celdas.at(c));
        }
    }
    QString error;
    if (!libro.guardarComo(pruebas::salida(ruta), &error))
        qFatal("%s", qUtf8Printable(error));
}

// Wall milliseconds of one run; `cpu` gets its processor seconds.
double correr(const QString& archivo, bool guardar, int esperado, double* cpu = nullptr) {
    QSqlDatabase bd = Module1::conexion();
    // Each store starts from a commune without projects or network sections: the same sections
    // stored again would be refused as duplicates.
    QString error;
    for (const char* tabla :
         {"ResultProcesam", "InformacionProcesada", "InformacionTerreno", "Tramos"})
        if (guardar && !db::ejecutar(bd, QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)),
                                     {}, &error))
            qFatal("%s", qUtf8Printable(error));
    platform::RelojFijo reloj(QDateTime::currentDateTime());
    QString salida, errores;
    QTextStream out(&salida), err(&errores);
    QElapsedTimer t;
    t.start();
    const double cpu0 = procesador();
    const int estado = campana::evaluarCampana(
        {archivo, QFileInfo(archivo).absolutePath() + QStringLiteral("/salida.csv"), guardar},
        reloj, out, err, bd);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (cpu)
        *cpu = procesador() - cpu0;
    if (estado != esperado)
        qFatal("estado %d: %s", estado, qUtf8Printable(errores.left(2000)));
    return ms;
}

int caso(const QString& nombre) {
    QTemporaryDir dir;
    if (!Module1::abrir(baseDelBanco(dir, QStringLiteral("c.sqlite"))).ok)
        qFatal("base");
    if (nombre == QLatin1String("xlsx")) {
        const QString archivo = dir.filePath(QStringLiteral("campana.xlsx"));
        generarXlsx(archivo, 10000);
        std::vector<double> evaluar, guardar;
        for (int i = 0; i < 5; ++i)
            evaluar.push_back(correr(archivo, false, 0));
        for (int i = 0; i < 3; ++i)
            guardar.push_back(correr(archivo, true, 0));
        std::printf("10 000 tramos de .xlsx leídos, revisados y evaluados: %.0f ms (mediana)\n",
                    mediana(evaluar));
        std::printf("10 000 tramos de .xlsx, además guardados: %.0f ms (mediana)\n",
                    mediana(guardar));
    } else if (nombre == QLatin1String("cpu")) {
        // Processor time, not wall time: the machine may be shared.
        // TELPA_BENCH_TRAMOS: fewer sections and one run, to profile it under callgrind.
        const int tramos = qEnvironmentVariableIntValue("TELPA_BENCH_TRAMOS");
        const QString archivo = dir.filePath(QStringLiteral("campana.xlsx"));
        generarXlsx(archivo, tramos > 0 ? tramos : 100000);
        std::vector<double> segundos;
        for (int i = 0; i < (tramos > 0 ? 1 : 3); ++i) {
            double cpu = 0;
            correr(archivo, true, 0, &cpu);
            segundos.push_back(cpu);
        }
        if (tramos > 0)
            std::printf("%d tramos de .xlsx evaluados y guardados: %.2f s de procesador\n", tramos,
                        segundos.front());
        else
            std::printf("100 000 tramos de .xlsx evaluados y guardados: %.2f s de procesador "
                        "(mediana; límite 5 s) %s\n",
                        mediana(segundos), mediana(segundos) <= 5 ? "cumple" : "NO CUMPLE");
    } else if (nombre == QLatin1String("csv")) {
        const QString archivo = dir.filePath(QStringLiteral("campana.csv"));
        generarCsv(archivo, 200000);
        const double antes = memoriaMaxima();
        const double ms = correr(archivo, true, 0);
        std::printf("200 000 tramos de CSV evaluados y guardados: %.0f ms, memoria máxima %.1f MB "
                    "(%.1f MB antes de empezar)\n",
                    ms, memoriaMaxima(), antes);
    } else {
        const QString archivo = dir.filePath(QStringLiteral("malas.csv"));
        QByteArray datos = evaluation::nombresColumnasEncuesta().join(u';').toUtf8() + "\n";
        datos.reserve(datos.size() + 2000000);
        for (int i = 0; i < 1000000; ++i)
            datos += "x\n";
        if (!escribir(archivo, datos))
            qFatal("malas");
        const double ms = correr(archivo, true, 1);
        std::printf("%.1f MB de 1 000 000 líneas malas: %.0f ms, memoria máxima %.1f MB\n",
                    double(datos.size()) / 1e6, ms, memoriaMaxima());
    }
    Module1::cerrar();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 && args.at(1) == QLatin1String("--caso"))
        return caso(args.at(2));
    QStringList casos = args.mid(1);
    if (casos.isEmpty())
        casos = {QStringLiteral("xlsx"), QStringLiteral("cpu"), QStringLiteral("csv"),
                 QStringLiteral("malas")};
    for (const QString& c : casos) {
        QProcess hijo;
        hijo.setProcessChannelMode(QProcess::ForwardedChannels);
        hijo.start(app.applicationFilePath(), {QStringLiteral("--caso"), c});
        if (!hijo.waitForFinished(-1) || hijo.exitCode() != 0)
            return 1;
    }
    return 0;
}
