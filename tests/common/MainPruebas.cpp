#include "RegistroPruebas.h"
#include "ServidorPruebas.h"

#include <QProcess>
#include <QTest>

// Core-only test executables never link Qt Widgets.
#ifdef TELPA_PRUEBAS_VENTANAS
#include <QApplication>
using Aplicacion = QApplication;
#else
#include <QCoreApplication>
using Aplicacion = QCoreApplication;
#endif

#include <cstdio>
#include <memory>

namespace pruebas {
std::vector<Fabrica>& registro() {
    static std::vector<Fabrica> r;
    return r;
}
} // namespace pruebas

// Usage: test_x [--clase NombreClase] [QtTest arguments]
int main(int argc, char** argv) {
    Aplicacion app(argc, argv);
    if (pruebas::probarPostgres() && pruebas::servidorPostgres().isEmpty()) {
        // CTest shows this code as a skipped test; scripts/probar.sh always provides a server.
        std::fprintf(stderr, "Sin servidor PostgreSQL de pruebas (TELPA_PRUEBAS_POSTGRESQL): "
                             "se omite la ejecución con PostgreSQL.\n");
        return 77;
    }
    QStringList args = app.arguments();
    QString soloClase;
    const qsizetype i = args.indexOf(QStringLiteral("--clase"));
    if (i > 0 && i + 1 < args.size()) {
        soloClase = args.at(i + 1);
        args.remove(i, 2);
    }
    int fallos = 0;
    if (soloClase.isEmpty() && pruebas::registro().size() > 1) {
        // Qt Test keeps a class's skip (QSKIP in initTestCase, or in its last test) and then
        // runs nothing of the classes after it in the same process: each class runs in a
        // process of its own.
        for (const auto& fabrica : pruebas::registro()) {
            const std::unique_ptr<QObject> prueba(fabrica());
            QProcess hijo;
            hijo.setProcessChannelMode(QProcess::ForwardedChannels);
            hijo.start(QCoreApplication::applicationFilePath(),
                       QStringList{QStringLiteral("--clase"),
                                   QLatin1String(prueba->metaObject()->className())} +
                           args.mid(1));
            if (!hijo.waitForFinished(-1) || hijo.exitStatus() != QProcess::NormalExit ||
                hijo.exitCode() != 0)
                ++fallos;
        }
        return fallos == 0 ? 0 : 1;
    }
    for (const auto& fabrica : pruebas::registro()) {
        std::unique_ptr<QObject> prueba(fabrica());
        if (!soloClase.isEmpty() && soloClase != QLatin1String(prueba->metaObject()->className()))
            continue;
        fallos += QTest::qExec(prueba.get(), args);
    }
    return fallos == 0 ? 0 : 1;
}
