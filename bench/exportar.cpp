// The two exports on a fresh case database: a communal programme of 1 000 projects
// (target: median at most 60 ms) and one project sheet (at most 30 ms), query, filling and
// saving included, opening the spreadsheet application not. Then, in a child process of its
// own, the peak memory of exporting a programme of 33 000 projects (target: at most 150 MB).
// Usage: bench_exportar [folder to keep the last two workbooks in]
//        bench_exportar --memoria [projects]   (only the peak memory)

#include "Medicion.h"
#include "app/Module1.h"
#include "plan/ExportarFicha.h"
#include "plan/ExportarPrograma.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

bool ejecutar(QSqlQuery& q) {
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

// 1 000 asphalt sections of Ñuñoa, all in the programme.
bool poblar(int proyectos) {
    QSqlDatabase bd = Module1::conexion();
    bd.transaction();
    QSqlQuery t(bd), p(bd), r(bd);
    t.prepare(QStringLiteral(
        "INSERT INTO InformacionTerreno (idOficial, Localidad, AnoInform, CalleCalz, IdentifCalz,"
        " InicioTramo, FinTramo, LargTramo, AnchoTramo, NoPistas, TipoPav, EstadoPav, GrieFisu,"
        " ReempLosas, NoLosas, AnchoLosas, LargoLosas, EstadoSellos, baches, Grietas, Desprendim,"
        " Ahuellam, Rugosidad, VLfp, BUfp, C2Efp, \"C+2Efp\", VLpp, BUpp, C2Epp, \"C+2Epp\","
        " LocColect, AnoPostulacion, FechaInspeccion) VALUES ('13120', 'VILLA', '12-12-26', ?,"
        " 'ÚNICA', ?, ?, 120.5, 7, 2, 'ASFALTO', 'REGULAR', 0, 0, 0, 0, 0, 'REGULAR', 10, 20, 5,"
        " '5,1 a 10 mm', '3 MEDIANAMENTE RUGOSO', 100, 10, 5, 2, 150, 12, 6, 3, 1, 2027,"
        " '2026-12-12')"));
    p.prepare(QStringLiteral(
        "INSERT INTO InformacionProcesada (idProyecto, IndiceGr, C1, C2, C3, P, TMDA, VP,"
        " CasoTipo, PolSugerida) VALUES (?, 17, 3, 2, 2, 3.4, 1400, 55, '2131', 'INTERMEDIA')"));
    r.prepare(QStringLiteral(
        "INSERT INTO ResultProcesam (idProyecto, PolMantenc, ReferidoPol, AnoPol, BNA, BC, TIR,"
        " SelloSuperf, Recapado, Bacheo, Presupuesto, CostosUnitarios, Seleccionado,"
        " InclProgram) VALUES (?, 'RECAPADO ASFÁLTICO', '2', '1', ?, ?, 12.5, ?, ?, ?, ?,"
        " 'NACIONAL', 1, 1)"));
    for (int i = 0; i < proyectos; ++i) {
        t.addBindValue(QStringLiteral("AVENIDA LIBERTADOR BERNARDO O'HIGGINS %1").arg(i));
        t.addBindValue(QStringLiteral("CALLE DESDE %1").arg(i));
        t.addBindValue(QStringLiteral("CALLE HASTA %1").arg(i));
        if (!ejecutar(t))
            return false;
        const qint64 id = t.lastInsertId().toLongLong();
        p.addBindValue(id);
        r.addBindValue(id);
        r.addBindValue(1000.0 + i);
        r.addBindValue(0.5 + (i % 97) / 10.0);
        r.addBindValue(850.0 + i);
        r.addBindValue(420.0 + i);
        r.addBindValue(35.0 + i % 11);
        r.addBindValue(double(1200 + i));
        if (!ejecutar(p) || !ejecutar(r))
            return false;
    }
    return bd.commit();
}

// Median wall-clock and processor time of `vueltas` runs, in ms; the processor time tells the
// export's own cost on a machine busy with other work.
struct Tiempos {
    double reloj = -1;
    double cpu = -1;
};

Tiempos mediana(const std::function<bool()>& f, int vueltas) {
    std::vector<double> reloj, cpu;
    for (int v = 0; v < vueltas; ++v) {
        QElapsedTimer t;
        const double c0 = procesador() * 1e3;
        t.start();
        if (!f())
            return {};
        reloj.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(procesador() * 1e3 - c0);
    }
    std::sort(reloj.begin(), reloj.end());
    std::sort(cpu.begin(), cpu.end());
    return {reloj[reloj.size() / 2], cpu[cpu.size() / 2]};
}

// One export of a programme of `proyectos` projects: the process's peak memory, before and
// after it.
int memoria(int proyectos) {
    const QString plantillas = QStringLiteral(TELPA_DIR_FUENTES "/templates/");
    QTemporaryDir dir;
    if (!Module1::abrir(dir.filePath(QStringLiteral("bench.sqlite"))).ok || !poblar(proyectos))
        return 1;
    const double antes = memoriaMaxima();
    QElapsedTimer t;
    t.start();
    const plan::ResultadoExportacion r = plan::exportarPrograma(
        {QStringLiteral("Metropolitana de Santiago"), QStringLiteral("Santiago"),
         QStringLiteral("Ñuñoa"), QStringLiteral("2027")},
        dir.filePath(QStringLiteral("salida")), QDateTime::currentDateTime(), Module1::conexion(),
        plantillas + plan::kPlantillaPrograma);
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
        return 1;
    }
    const double pico = memoriaMaxima();
    std::printf("programa comunal, %d proyectos: memoria máxima %.1f MB (meta 150; %.1f MB antes "
                "de exportar), %.0f ms\n",
                proyectos, pico, antes, double(t.nsecsElapsed()) / 1e6);
    Module1::cerrar();
    return pico <= 150 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("--memoria"))
        return memoria(args.size() > 2 ? args.at(2).toInt() : 33000);
    const QString plantillas = QStringLiteral(TELPA_DIR_FUENTES "/templates/");
    QTemporaryDir dir;
    if (!Module1::abrir(dir.filePath(QStringLiteral("bench.sqlite"))).ok || !poblar(1000))
        return 1;
    const QString carpeta = dir.filePath(QStringLiteral("salida"));
    const QDateTime momento = QDateTime::currentDateTime();
    plan::ResultadoExportacion ultimo;

    const Tiempos programa = mediana(
        [&] {
            ultimo = plan::exportarPrograma(
                {QStringLiteral("Metropolitana de Santiago"), QStringLiteral("Santiago"),
                 QStringLiteral("Ñuñoa"), QStringLiteral("2027")},
                carpeta, momento, Module1::conexion(), plantillas + plan::kPlantillaPrograma);
            return ultimo.ok();
        },
        15);
    const QString rutaPrograma = ultimo.ruta;
    const Tiempos ficha = mediana(
        [&] {
            ultimo = plan::exportarFicha(500, carpeta, momento, Module1::conexion(),
                                         plantillas + plan::kPlantillaFicha);
            return ultimo.ok();
        },
        15);
    if (programa.reloj < 0 || ficha.reloj < 0) {
        std::fprintf(stderr, "No se pudo exportar: %s\n", qPrintable(ultimo.error));
        return 1;
    }
    if (argc > 1) {
        const QString destino = QString::fromLocal8Bit(argv[1]);
        QFile::copy(rutaPrograma, destino + QStringLiteral("/programa.xlsx"));
        QFile::copy(ultimo.ruta, destino + QStringLiteral("/ficha.xlsx"));
    }
    std::printf("programa comunal, 1000 proyectos: mediana %.1f ms (meta 60), CPU %.1f ms\n",
                programa.reloj, programa.cpu);
    std::printf("ficha de proyecto: mediana %.1f ms (meta 30), CPU %.1f ms\n", ficha.reloj,
                ficha.cpu);
    Module1::cerrar();
    // Its own process, so that its peak is its own.
    QProcess hijo;
    hijo.setProcessChannelMode(QProcess::ForwardedChannels);
    hijo.start(app.applicationFilePath(), {QStringLiteral("--memoria")});
    hijo.waitForFinished(-1);
    return 0;
}
