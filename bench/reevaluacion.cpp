// A commune of 10 000 stored projects: evaluating all of them again after its unit costs changed,
// with the report of every change as "telpavidu reevaluar" prints it and the store; the marks of
// the plan lists; and the duplicate check of a campaign of 10 000 new sections into it.
//
// Usage: bench_reevaluacion [repetitions]
// TELPA_BENCH_BASE: an empty server database (postgresql://...) instead of a new file.

#include "Dobles.h"
#include "Medicion.h"

#include "app/Module1.h"
#include "db/Consulta.h"
#include "evaluation/ColumnasEncuesta.h"
#include "evaluation/Evaluacion.h"
#include "survey/Campana.h"
#include "survey/Guardado.h"
#include "survey/Reevaluacion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

// Processor time of this thread in ms: a shared, loaded machine inflates the wall clock.
double cpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Tiempos {
    QList<double> reloj, procesador;
    template <typename F> void medir(F paso) {
        QElapsedTimer t;
        const double c = cpu();
        t.start();
        paso();
        reloj.append(t.nsecsElapsed() / 1e6);
        procesador.append(cpu() - c);
    }
};

// The wall clock and the processor time; the limit is judged on the wall clock.
bool informar(const char* que, const Tiempos& t, double limite) {
    const double ms = mediana(t.reloj), proc = mediana(t.procesador);
    const bool ok = limite <= 0 || ms <= limite;
    if (limite <= 0)
        std::printf("%-54s %8.1f ms (procesador %7.1f ms)\n", que, ms, proc);
    else
        std::printf("%-54s %8.1f ms (procesador %7.1f ms, límite %4.0f ms)  %s\n", que, ms, proc,
                    limite, ok ? "cumple" : "NO CUMPLE");
    return ok;
}

constexpr int kProyectos = 10000;
const QString kComuna = QStringLiteral("13101");
const QString kComunaVacia = QStringLiteral("13120");

// Section i of a commune: concrete and asphalt in turn, lengths, cracks and traffic spread.
RegistroEncuesta seccion(int i, const QString& comuna, const QString& calle) {
    RegistroEncuesta r;
    r.idOficial = comuna;
    r.calleCalz = QStringLiteral("%1 %2").arg(calle).arg(i);
    r.inicioTramo = QStringLiteral("ESQUINA %1").arg(i);
    r.finTramo = QStringLiteral("ESQUINA %1").arg(i + 1);
    r.hormigon = i % 2 == 0;
    r.largTramo = 50 + i % 300 + 0.5;
    r.anchoTramo = 7;
    r.grieFisu = i % 40;
    r.reempLosas = i % 4;
    r.noLosas = 2;
    r.anchoLosas = 3.5;
    r.largoLosas = 4;
    r.baches = r.hormigon ? 0 : i % 3 * 5;
    r.grietas = r.hormigon ? 0 : 10;
    r.desprendim = r.hormigon ? 0 : 5;
    r.vlFp = 100 + i % 900;
    r.buFp = 20;
    r.c2eFp = 8;
    r.cMas2eFp = 4;
    r.vlPp = 200 + i % 1200;
    r.buPp = 30;
    r.c2ePp = 10;
    r.cMas2ePp = 5;
    return r;
}

// The same section as a line of a campaign file, in the order of the survey columns.
QByteArray linea(const RegistroEncuesta& r) {
    QStringList celdas;
    for (const evaluation::ColumnaEncuesta& c : evaluation::columnasEncuesta()) {
        const QVariant v = c.acceso.guardado(r);
        QString t = v.toString();
        if (c.nombre == QLatin1String("LocColect"))
            t = r.locColect ? QStringLiteral("Si") : QStringLiteral("No");
        else if (c.nombre == QLatin1String("Rugosidad"))
            t = r.rugosidad;
        else if (c.nombre == QLatin1String("Ahuellam"))
            t = r.ahuellam;
        else if (v.typeId() == QMetaType::Double)
            t.replace(u'.', u',');
        celdas << t;
    }
    return celdas.join(u';').toUtf8();
}

bool ejecutar(const QString& sentencia, const QVariantList& valores = {}) {
    QString error;
    if (db::ejecutar(Module1::conexion(), sentencia, valores, &error))
        return true;
    std::fprintf(stderr, "%s\n", qUtf8Printable(error));
    return false;
}

// The commune's own cost set, all seven at `uf`.
bool costosComunales(double uf) {
    return ejecutar(QStringLiteral("DELETE FROM CostosUnitarios WHERE idCodigoLocal = ?"),
                    {kComuna}) &&
           ejecutar(QStringLiteral("INSERT INTO CostosUnitarios VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {kComuna, uf, uf, uf, uf, uf, uf, uf});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int veces = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QTemporaryDir dir;
    const bool servidor = !qEnvironmentVariableIsEmpty("TELPA_BENCH_BASE");
    const db::Apertura a = Module1::abrir(baseDelBanco(dir));
    if (!a.ok) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(a.error));
        return 2;
    }
    const QSqlDatabase bd = Module1::conexion();
    const platform::RelojFijo reloj(QDateTime::currentDateTime());

    QElapsedTimer preparacion;
    preparacion.start();
    QList<survey::SeccionEvaluada> secciones;
    evaluation::Memoria memoria;
    for (int i = 0; i < kProyectos; ++i) {
        const RegistroEncuesta r = seccion(i, kComuna, QStringLiteral("CALLE"));
        const evaluation::Evaluacion ev = evaluation::evaluar(r, kComuna, bd, &memoria);
        if (!ev.ok()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(ev.error));
            return 2;
        }
        secciones.append({r, *ev.resultado});
    }
    const survey::GuardadoLote lote = survey::guardarProyectos(secciones, reloj, bd);
    if (!lote.ok()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(lote.error));
        return 2;
    }
    std::printf("%s, %d proyectos evaluados y guardados en una comuna (%.1f s); mediana de %d "
                "repeticiones\n",
                servidor ? "PostgreSQL" : "SQLite", kProyectos, preparacion.elapsed() / 1e3, veces);
    bool ok = true;

    // Each time the commune's costs differ from the last ones: every project is behind.
    Tiempos reevaluar, marcas;
    for (int i = 0; i < veces; ++i) {
        if (!costosComunales(2.0 + i % 2))
            return 2;
        marcas.medir([&] {
            const survey::Vigencias v = survey::leerVigencias(kComuna, bd);
            if (v.proyectos.size() != kProyectos)
                qFatal("%lld proyectos marcados: %s", qint64(v.proyectos.size()),
                       qUtf8Printable(v.error));
        });
        QString salida, errores;
        QTextStream out(&salida), err(&errores);
        int estado = 0;
        reevaluar.medir([&] {
            estado = survey::ordenReevaluar({kComuna, false}, reloj, out, err, bd);
            out.flush();
        });
        if (estado != 0 || salida.count(u'\n') < kProyectos)
            qFatal("estado %d: %s %s", estado, qUtf8Printable(errores.left(500)),
                   qUtf8Printable(salida.right(500)));
    }
    ok &= informar("marcas de las listas (10 000 proyectos atrasados)", marcas, 0);
    ok &= informar("reevaluar 10 000 proyectos, con su informe y guardado", reevaluar,
                   servidor ? 5000 : 2000);

    // The duplicate check alone: the commune's 10 000 keys read once, then 10 000 new sections
    // looked up.
    QList<RegistroEncuesta> campana;
    for (int i = 0; i < kProyectos; ++i)
        campana.append(seccion(i, kComuna, QStringLiteral("CAMPAÑA")));
    const int ano = reloj.hoy().year();
    Tiempos duplicados;
    for (int i = 0; i < veces; ++i)
        duplicados.medir([&] {
            campana::TramosGuardados guardados(bd);
            QString error;
            int encontrados = 0;
            for (const RegistroEncuesta& r : campana) {
                std::optional<qint64> p;
                if (!guardados.buscar(r.idOficial, campana::TramosGuardados::clave(r), ano, &p,
                                      &error))
                    qFatal("%s", qUtf8Printable(error));
                encontrados += p ? 1 : 0;
            }
            if (encontrados != 0)
                qFatal("%d duplicados", encontrados);
        });
    ok &= informar("duplicados: 10 000 tramos contra 10 000 proyectos", duplicados, 200);

    // The whole check of the same campaign as a file, into this commune and into an empty one.
    const auto archivo = [&](const QString& comuna) {
        const QString ruta = dir.filePath(comuna + QStringLiteral(".csv"));
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("csv");
        f.write(evaluation::nombresColumnasEncuesta().join(u';').toUtf8() + "\n");
        for (RegistroEncuesta r : campana) {
            r.idOficial = comuna;
            f.write(linea(r) + "\n");
        }
        return ruta;
    };
    const auto revisar = [&](const QString& ruta) {
        Tiempos t;
        for (int i = 0; i < veces; ++i)
            t.medir([&] {
                QString salida, errores;
                QTextStream out(&salida), err(&errores);
                if (campana::evaluarCampana({ruta, dir.filePath(QStringLiteral("r.csv")), false},
                                            reloj, out, err, bd) != 0)
                    qFatal("%s", qUtf8Printable(errores.left(500)));
            });
        return t;
    };
    informar("evaluar la campaña en la comuna de 10 000 proyectos", revisar(archivo(kComuna)), 0);
    informar("evaluar la campaña en una comuna sin proyectos", revisar(archivo(kComunaVacia)), 0);
    Module1::cerrar();
    return ok ? 0 : 1;
}
