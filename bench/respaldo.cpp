// Backups and the indicator table: a backup of a database with ten thousand projects, its
// restore, and the import of a complete indicator table (468 rows, the automatic backup
// included).
//
// Usage: bench_respaldo [repetitions]

#include "FixturaPlan.h"
#include "Medicion.h"
#include "SalidaPruebas.h"

#include "app/Module1.h"
#include "db/Consulta.h"
#include "db/Respaldo.h"
#include "evaluation/TablaIndicadores.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Number of projects given to the commune fixture, so the backup, the second import and the
// restore all run against this many rows.
constexpr int kProyectos = 10000;
// A fixed moment given to both the indicator import and the restore, so every repetition gets the
// same timestamp rather than the clock's.
const QDateTime kMomento(QDate(2026, 12, 12), QTime(10, 30));

// Every survey and result column filled, as a saved project has them.
void completarProyectos() {
    // The UPDATE has no WHERE, so it fills every row of InformacionTerreno at once; any failure
    // stops the benchmark through qFatal rather than timing an incomplete database.
    QString error;
    if (!db::ejecutar(Module1::conexion(),
                      QStringLiteral("UPDATE InformacionTerreno SET Localidad = 'CENTRO',"
                                     " EstadoPav = 'REGULAR', GrieFisu = 10, ReempLosas = 2,"
                                     " NoLosas = 2, AnchoLosas = 3.5, LargoLosas = 4,"
                                     " EstadoSellos = 'MALO', baches = 5, Grietas = 10,"
                                     " Desprendim = 5, Ahuellam = 'MEDIO', Rugosidad = 'REGULAR',"
                                     " VLfp = 120, BUfp = 10, C2Efp = 5, \"C+2Efp\" = 2,"
                                     " VLpp = 300, BUpp = 20, C2Epp = 8, \"C+2Epp\" = 3"),
                      {}, &error))
        qFatal("%s", qUtf8Printable(error));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric or non-positive argument gives toInt 0, which std::max raises to 1: "abc" runs
    // once, "-3" runs once, and no argument runs 15 times.
    const int veces = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
    // The database, the exported CSV and the backup copy all live here and are removed when the
    // program ends.
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("CasosTipicos.sqlite"));
    bool ok = true;

    // The indicator table in use, exported once, is the complete table imported below.
    const QString tabla = dir.filePath(QStringLiteral("indicadores.csv"));
    {
        // The database is opened and the current indicator table exported inside a block, so the
        // opening result goes out of scope before the measurements start.
        const db::Apertura a = Module1::abrir(ruta);
        QString error;
        // qFatal prints both messages side by side; only the one from the failed step is
        // non-empty.
        if (!a.ok ||
            !evaluation::exportarIndicadores(pruebas::salida(tabla), Module1::conexion(), &error))
            qFatal("%s%s", qUtf8Printable(a.error), qUtf8Printable(error));
    }
    // Given to medir as the preparation step of each repetition, so every import or restore starts
    // without the backups left by earlier runs.
    const auto limpiarRespaldos = [&] { QDir(db::carpetaRespaldos(ruta)).removeRecursively(); };
    // The import is timed as a whole, including its automatic backup. On failure,
    // problemas.value(0) prints an empty string when the list has no entries.
    const auto importar = [&] {
        const evaluation::ImportacionIndicadores r =
            evaluation::importarIndicadores(tabla, {}, kMomento, Module1::conexion());
        if (!r.ok())
            qFatal("%s%s", qUtf8Printable(r.error), qUtf8Printable(r.problemas.value(0)));
    };
    std::printf("mediana de %d repeticiones\n", veces);
    // ok is a bool combined with &=, so it turns false as soon as any informar call returns false,
    // and it decides the exit code.
    ok &= informar("importar 468 filas de indicadores (base nueva)",
                   medir(veces, limpiarRespaldos, importar), 100);

    // The fixture is inserted only after the first import, so the same import is measured once on
    // a fresh database and once on one with 10 000 projects.
    fixtura::insertar(fixtura::comunaGrande(kProyectos));
    completarProyectos();

    // The copy is deleted before each repetition, so respaldar always writes a new file instead of
    // finding one already there.
    const QString copia = dir.filePath(QStringLiteral("respaldo.sqlite"));
    QString error;
    ok &= informar("respaldo de 10 000 proyectos",
                   medir(
                       veces, [&] { QFile::remove(copia); },
                       [&] {
                           if (!db::respaldar(Module1::conexion(), pruebas::salida(copia), &error))
                               qFatal("%s", qUtf8Printable(error));
                       }),
                   300);
    // The size is divided by 10^6, so it is reported in decimal megabytes.
    std::printf("  (archivo de %.1f MB)\n", QFileInfo(copia).size() / 1e6);
    ok &= informar("importar 468 filas de indicadores (10 000 proyectos)",
                   medir(veces, limpiarRespaldos, importar), 0);
    // Restores the copy written by the backup benchmark; backups are cleared first because the
    // restore also makes one.
    ok &= informar("restaurar 10 000 proyectos (respaldo incluido)",
                   medir(veces, limpiarRespaldos,
                         [&] {
                             const db::Restauracion r =
                                 db::restaurar(Module1::conexion(), copia, kMomento);
                             if (!r.ok())
                                 qFatal("%s", qUtf8Printable(r.error));
                         }),
                   0);
    // The exit status is 0 only if every informar call above succeeded.
    Module1::cerrar();
    return ok ? 0 : 1;
}
