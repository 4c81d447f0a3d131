// The schema's upgrade to the network's sections: a database of version 5 with a hundred
// thousand projects (each a section of its own, the most sections to create) opened, which
// climbs the ladder and links every project to its section, year and survey day.
//
// Usage: bench_escalera [proyectos]
// On a server (an empty database on a server of its own), in one line:
//   scripts/con-postgresql.sh sh -c
//       'TELPA_BENCH_BASE=$TELPA_PRUEBAS_POSTGRESQL build/bench/bench_escalera'
#include "FixturaPlan.h"
#include "Medicion.h"

#include "app/Module1.h"
#include "db/Consulta.h"
#include "db/Migraciones.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int proyectos = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    QTemporaryDir dir;
    const QString servidor = qEnvironmentVariable("TELPA_BENCH_BASE");
    const QString ruta = baseDelBanco(dir, QStringLiteral("CasosTipicos.sqlite"));
    if (const db::Apertura a = Module1::abrir(ruta); !a.ok)
        qFatal("%s", qUtf8Printable(a.error));
    fixtura::insertar(fixtura::comunaGrande(proyectos));
    QString error;
    for (const char* s :
         {"DROP INDEX InformacionTerrenoAno", "DROP INDEX InformacionTerrenoTramo",
          "DROP TABLE Ejecuciones", "ALTER TABLE InformacionTerreno DROP COLUMN idTramo",
          "ALTER TABLE InformacionTerreno DROP COLUMN AnoPostulacion",
          "ALTER TABLE InformacionTerreno DROP COLUMN FechaInspeccion", "DROP TABLE Tramos"})
        if (!db::ejecutar(Module1::conexion(), QLatin1String(s), {}, &error))
            qFatal("%s", qUtf8Printable(error));
    if (!db::escribirVersion(Module1::conexion(), 5, &error))
        qFatal("%s", qUtf8Printable(error));
    Module1::cerrar();

    QElapsedTimer t;
    t.start();
    const db::Apertura a = Module1::abrir(ruta);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!a.ok)
        qFatal("%s", qUtf8Printable(a.error));
    {
        db::Consulta q(
            Module1::conexion(),
            QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT idTramo), MIN(AnoPostulacion)"
                           " FROM InformacionTerreno"));
        if (!q.ejecutar() || !q.siguiente() || q.valor(0).toInt() != proyectos ||
            q.valor(1).toInt() != proyectos || q.valor(2).toInt() != 2026)
            qFatal("la subida no enlazó cada proyecto: %s", qUtf8Printable(q.error()));
    }
    Module1::cerrar();
    std::printf("%s\n", servidor.isEmpty() ? "Archivo SQLite" : "Servidor PostgreSQL");
    const bool ok =
        informar(qPrintable(QStringLiteral("subir de la versión 5: %1 proyectos").arg(proyectos)),
                 ms, 10000);
    return ok ? 0 : 1;
}
