#include "app/gui/Aplicacion.h"

#include "app/Module1.h"
#include "app/Ordenes.h"
#include "app/gui/Coordinador.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "platform/gui/EscritorioQt.h"
#include "platform/gui/MensajesQt.h"
#include "platform/gui/TraduccionQt.h"

#include <QApplication>
#include <QSettings>
#include <QTextStream>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace app {

namespace {

// Qt's own warnings (a database driver's, in English) are no message for the user, who gets
// the program's Spanish one; TELPA_DEPURAR=1 shows them on the error output.
void mensajeDeQt(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    static const bool depurar = !qEnvironmentVariableIsEmpty("TELPA_DEPURAR");
    if (!depurar && tipo != QtCriticalMsg && tipo != QtFatalMsg)
        return;
    std::fprintf(stderr, "Detalle técnico: %s\n",
                 qUtf8Printable(qFormatLogMessage(tipo, contexto, texto)));
}

int ejecutarVentanas(int argc, char** argv, const QString& rutaBase) {
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TelpaVidu"));
    QApplication::setApplicationDisplayName(QStringLiteral("TelpaVidu"));
    // Settings go to ~/.config/TelpaVidu/TelpaVidu.conf; the desktop matches the windows to
    // the installed menu entry and its icon.
    QApplication::setOrganizationName(QStringLiteral("TelpaVidu"));
    QGuiApplication::setDesktopFileName(QStringLiteral("cl.telpavidu.TelpaVidu"));
    platform::instalarTraduccionQt(aplicacion);
    platform::MensajesQt mensajes;
    platform::RelojSistema reloj;
    platform::EscritorioQt escritorio;
    const db::Apertura apertura = Module1::abrir(rutaBase);
    if (!apertura.ok) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(apertura.error));
        mensajes.error(platform::kTituloAplicacion, apertura.error);
        return kSalidaNoPuede;
    }
    platform::Plataforma plataforma{mensajes, reloj, escritorio};
    QSettings preferencias;
    int estado = kSalidaBien;
    {
        Coordinador ventanas(plataforma);
        ventanas.recordarAmbito(preferencias);
        ventanas.mostrar();
        estado = QApplication::exec();
    }
    // A clean end: the database's mark of being open goes (db/Revision.h).
    Module1::cerrar();
    return estado;
}

// The arguments after the program's name. Windows hands argv in the ANSI code page, which
// loses a path's letters outside it (a "ñ" may pass, a "ő" not): its wide command line keeps
// them all.
QStringList argumentos(int argc, char** argv) {
    QStringList args;
#ifdef Q_OS_WIN
    Q_UNUSED(argv);
    int n = 0;
    if (wchar_t** w = ::CommandLineToArgvW(::GetCommandLineW(), &n)) {
        for (int i = 1; i < n && i < argc; ++i)
            args << QString::fromWCharArray(w[i]);
        ::LocalFree(w);
        return args;
    }
#endif
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

#ifdef Q_OS_WIN
// A console shows the program's UTF-8 texts as such while it runs, and gets its own code page
// back afterwards.
struct ConsolaUtf8 {
    UINT anterior = ::GetConsoleOutputCP();
    ConsolaUtf8() { ::SetConsoleOutputCP(CP_UTF8); }
    ~ConsolaUtf8() {
        if (anterior != 0)
            ::SetConsoleOutputCP(anterior);
    }
};
#endif

} // namespace

int ejecutar(int argc, char** argv) {
    qInstallMessageHandler(&mensajeDeQt);
#ifdef Q_OS_WIN
    const ConsolaUtf8 consola;
#endif
    const QStringList args = argumentos(argc, argv);
    const Llamada llamada = analizar(args);
    if (!llamada.error.isEmpty()) {
        std::fprintf(stderr, "%s\nAyuda: telpavidu --help\n", qUtf8Printable(llamada.error));
        return kSalidaNoPuede;
    }
    const QString rutaBase =
        llamada.rutaBase.isEmpty() ? platform::rutaBaseDatosPredeterminada() : llamada.rutaBase;
    switch (llamada.accion) {
    case Llamada::Accion::Ayuda:
        std::fputs(qUtf8Printable(textoAyuda()), stdout);
        return kSalidaBien;
    case Llamada::Accion::Version:
        std::fputs(qUtf8Printable(textoVersion()), stdout);
        return kSalidaBien;
    case Llamada::Accion::Orden: {
        // Commands need no display at all.
        QCoreApplication aplicacion(argc, argv);
        // A reader of the output that went away is a failed write to report, not a signal
        // that ends the program before it can roll back.
#ifdef SIGPIPE
        std::signal(SIGPIPE, SIG_IGN);
#endif
        QTextStream salida(stdout);
        QTextStream errores(stderr);
        platform::RelojSistema reloj;
        const int estado = ejecutarOrden(llamada, rutaBase, reloj, salida, errores);
        // A clean end: the database's mark of being open goes (db/Revision.h).
        Module1::cerrar();
        return estado;
    }
    case Llamada::Accion::Ventanas:
        break;
    }
    return ejecutarVentanas(argc, argv, rutaBase);
}

} // namespace app
