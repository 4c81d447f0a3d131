// A campaign of 10 000 sections: evaluated, and evaluated and stored, through the command's
// own code path. Also peak memory.
#include "survey/Campana.h"
#include "Dobles.h"
#include "app/Module1.h"
#include "evaluation/ColumnasEncuesta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

QByteArray generarCampana(int secciones) {
    QByteArray t = evaluation::nombresColumnasEncuesta().join(QLatin1Char(';')).toUtf8() + "\r\n";
    const char* comunas[] = {"13101", "13120", "05101", "08101", "11302"};
    for (int i = 0; i < secciones; ++i) {
        const bool hormigon = i % 2 == 0;
        t += QByteArray(comunas[i % 5]) + ";;CALLE " + QByteArray::number(i) + ";ÚNICA;A;B;" +
             QByteArray::number(50 + i % 300) + ",5;7,0;2;" + (hormigon ? "HORMIGÓN" : "ASFALTO") +
             ";REGULAR;" + QByteArray::number(i % 40) + ";" + QByteArray::number(i % 4) +
             ";2;3,5;4,0;REGULAR;" +
             (hormigon ? "0;0;0" : QByteArray::number(i % 3 * 5) + ";10;5") +
             ";5,1 a 10 mm;3 Medianamente Rugoso;" + QByteArray::number(100 + i % 900) +
             ";20;8;4;" + QByteArray::number(200 + i % 1200) + ";30;10;5;Si\r\n";
    }
    return t;
}

double correr(const QString& archivo, bool guardar) {
    platform::RelojFijo reloj(QDateTime::currentDateTime());
    QString salida, errores;
    QTextStream out(&salida), err(&errores);
    QElapsedTimer t;
    t.start();
    const int estado =
        campana::evaluarCampana({archivo, {}, guardar}, reloj, out, err, Module1::conexion());
    const double ms = t.nsecsElapsed() / 1e6;
    if (estado != 0)
        qFatal("%s", qUtf8Printable(errores.left(2000)));
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!Module1::abrir(dir.filePath(QStringLiteral("c.sqlite"))).ok)
        qFatal("base");
    const QString archivo = dir.filePath(QStringLiteral("campana.csv"));
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(generarCampana(10000)) < 0)
        qFatal("archivo");
    f.close();
    std::printf("10 000 tramos evaluados: %.0f ms\n", correr(archivo, false));
    std::printf("10 000 tramos evaluados y guardados: %.0f ms\n", correr(archivo, true));
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    std::printf("memoria máxima del proceso: %.1f MB\n", uso.ru_maxrss / 1024.0);
    return 0;
}
