// A national case file for the benchmarks: a million projects spread over every commune, about
// 350 MB. Generated once (a few minutes) by direct batched inserts and kept in the temporary
// folder, where later runs find it.
#pragma once

#include "db/BaseDatos.h"
#include "db/Consulta.h"
#include "db/InsercionLotes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace bancos {

// The path is keyed by the project count in the system's temporary folder, so each size is its own
// file and later runs reuse it.
inline QString rutaNacional(int proyectos) {
    return QDir::temp().filePath(QStringLiteral("telpa-nacional-%1.sqlite").arg(proyectos));
}

// The file's path; generated when it is not there yet.
inline QString baseNacional(int proyectos) {
    const QString ruta = rutaNacional(proyectos);
    // An existing file is taken as it is, with no check of its contents.
    if (QFileInfo::exists(ruta))
        return ruta;
    // The work goes into a ".generando" file that is renamed only at the end, so an interrupted
    // run never leaves a file at `ruta` that a later run would take as complete. Any leftover from
    // such a run is removed first.
    const QString temporal = ruta + QStringLiteral(".generando");
    QFile::remove(temporal);
    const QString conexion = QStringLiteral("bench-nacional");
    QElapsedTimer reloj;
    reloj.start();
    std::printf("generando %s con %d proyectos...\n", qPrintable(ruta), proyectos);
    // Flushed so the message shows before the minutes of work begin.
    std::fflush(stdout);
    {
        const db::Apertura a = db::abrirBaseDatos(temporal, conexion);
        if (!a.ok)
            qFatal("%s", qUtf8Printable(a.error));
        const QSqlDatabase bd = QSqlDatabase::database(conexion, false);
        QString error;
        // Thrown away if it fails: no journal needed.
        db::ejecutar(bd, QStringLiteral("PRAGMA journal_mode = OFF"), {}, &error);
        db::ejecutar(bd, QStringLiteral("PRAGMA synchronous = OFF"), {}, &error);
        QStringList comunas;
        // Ordered so the spread is the same on every run: project i goes to comunas[i % n].
        db::Consulta c(bd, QStringLiteral("SELECT idOficial FROM Comunas ORDER BY idOficial"));
        if (c.ejecutar())
            while (c.siguiente())
                comunas << c.valor(0).toString();
        const QStringList terreno{
            "idProyecto",   "idOficial", "Localidad",  "AnoInform",  "CalleCalz",  "IdentifCalz",
            "InicioTramo",  "FinTramo",  "LargTramo",  "AnchoTramo", "NoPistas",   "TipoPav",
            "EstadoPav",    "GrieFisu",  "ReempLosas", "NoLosas",    "AnchoLosas", "LargoLosas",
            "EstadoSellos", "baches",    "Grietas",    "Desprendim", "Ahuellam",   "Rugosidad",
            "VLfp",         "BUfp",      "C2Efp",      "C+2Efp",     "VLpp",       "BUpp",
            "C2Epp",        "C+2Epp",    "LocColect"};
        const QStringList procesada{"idProyecto", "IndiceGr", "C1", "C2",       "C3",
                                    "P",          "TMDA",     "VP", "CasoTipo", "PolSugerida"};
        const QStringList resultado{"idProyecto",   "PolMantenc", "ReferidoPol", "AnoPol",
                                    "BNA",          "BC",         "TIR",         "SelloJunt",
                                    "ReemplLosas",  "RepavHCV",   "SelloSuperf", "Recapado",
                                    "Bacheo",       "RepavAsf",   "Presupuesto", "CostosUnitarios",
                                    "Seleccionado", "InclProgram"};
        db::Transaccion t(bd);
        // Filled so that no row comes before the survey it refers to.
        const int filas = db::InsercionLotes::filasPorSentencia(terreno.size(), bd);
        db::InsercionLotes it(bd, QStringLiteral("InformacionTerreno"), terreno, filas);
        db::InsercionLotes ip(bd, QStringLiteral("InformacionProcesada"), procesada, filas);
        db::InsercionLotes rp(bd, QStringLiteral("ResultProcesam"), resultado, filas);
        // Ids start at 1, and the loop stops at the first error.
        for (int i = 1; i <= proyectos && error.isEmpty(); ++i) {
            // Every third project is HORMIGÓN. v = i % 997 drives several figures: i = 1000 gives
            // v = 3, GrieFisu 0.3 and IndiceGr 3/7.
            const bool hormigon = i % 3 == 0;
            const double v = i % 997;
            // Each value list must follow its column list in order. The `||` chain stops at the
            // first failed agregar, so the remaining tables get no row for that project.
            if (!it.agregar({i,
                             comunas.at(i % comunas.size()),
                             QString(),
                             QStringLiteral("01-03-26"),
                             QStringLiteral("CALLE %1").arg(i % 5000),
                             QStringLiteral("ÚNICA"),
                             QStringLiteral("N° %1").arg(i % 900),
                             QStringLiteral("N° %1").arg(i % 900 + 100),
                             50.0 + i % 300,
                             7.0,
                             2.0,
                             hormigon ? QStringLiteral("HORMIGÓN") : QStringLiteral("ASFALTO"),
                             QStringLiteral("REGULAR"),
                             v / 10,
                             double(i % 4),
                             hormigon ? 20.0 : 0.0,
                             3.5,
                             4.0,
                             QStringLiteral("REGULAR"),
                             double(i % 15),
                             10.0,
                             5.0,
                             QStringLiteral("5,1 a 10 mm"),
                             QStringLiteral("3"),
                             100.0 + i % 900,
                             20.0,
                             8.0,
                             4.0,
                             200.0 + i % 1200,
                             30.0,
                             10.0,
                             5.0,
                             i % 2 == 0},
                            &error) ||
                !ip.agregar({i, v / 7, 3.0, 2.0, 1.0, 3.5, 400.0 + i % 2000, 40.0,
                             QStringLiteral("2121"), QStringLiteral("SELLO DE GRIETAS")},
                            &error) ||
                !rp.agregar({i, QStringLiteral("SELLO DE GRIETAS"), QStringLiteral("1"),
                             QStringLiteral("1"), 1000.0 + v, 1.0 + v / 500, 12.5, 0.0, 0.0, 0.0,
                             100.0 + v, 0.0, 20.0, 0.0, 500.0 + i % 20000,
                             QStringLiteral("NACIONAL"), true, i % 3 == 0},
                            &error))
                break;
        }
        // Rows still buffered are flushed in the same table order, and the commit is tried only if
        // every flush succeeded. A failed commit takes its message from the transaction.
        if (error.isEmpty() && it.vaciar(&error) && ip.vaciar(&error) && rp.vaciar(&error) &&
            !t.confirmar())
            error = t.error();
        // Ends before the rename, leaving the ".generando" file for the next run to remove.
        if (!error.isEmpty())
            qFatal("%s", qUtf8Printable(error));
    }
    // Closed after the block, once the query, transaction and inserters using the connection are
    // gone.
    db::cerrarBaseDatos(conexion);
    // QFile::rename fails if `ruta` already exists, which ends the program.
    if (!QFile::rename(temporal, ruta))
        qFatal("no se pudo nombrar %s", qPrintable(ruta));
    // Prints the seconds elapsed and the size in MB of 10^6 bytes.
    std::printf("generado en %.0f s: %.0f MB\n", reloj.elapsed() / 1000.0,
                QFileInfo(ruta).size() / 1e6);
    return ruta;
}

} // namespace bancos
