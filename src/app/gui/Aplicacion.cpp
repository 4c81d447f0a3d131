#include "app/gui/Aplicacion.h"

#include "app/Lote.h"
#include "app/gui/Coordinador.h"
#include "db/BaseDatos.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "platform/gui/EscritorioQt.h"
#include "platform/gui/MensajesQt.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace app {

namespace {

const char* const kAyuda =
    "TelpaVidu: aplicación simplificada de la metodología TELPA de conservación de pavimentos\n"
    "urbanos. Encueste cada tramo de una vía, evalúelo (índices de estado, tránsito, caso tipo,\n"
    "acción de conservación, indicadores económicos, cantidades y presupuesto en UF), guárdelo\n"
    "como proyecto y arme el plan comunal de mantenimiento.\n"
    "\n"
    "Uso:\n"
    "  telpavidu [--base-datos RUTA]\n"
    "      Abre la aplicación.\n"
    "  telpavidu evaluar ARCHIVO [--guardar] [--salida ARCHIVO] [--base-datos RUTA]\n"
    "      Evalúa sin ventanas cada tramo de una campaña de encuestas, con el mismo cálculo que\n"
    "      el botón \"Evaluar\".\n"
    "\n"
    "Opciones:\n"
    "  --base-datos RUTA   Base de datos de casos a usar; se crea si no existe. Por omisión,\n"
    "                      CasosTipicos.sqlite en la carpeta de datos del usuario.\n"
    "  --guardar           Guarda cada tramo evaluado como proyecto, igual que \"Guardar\";\n"
    "                      todos o ninguno.\n"
    "  --salida ARCHIVO    Escribe los resultados en ARCHIVO en vez de la salida estándar.\n"
    "  -h, --help          Muestra esta ayuda.\n"
    "\n"
    "Archivo de campaña: texto separado por punto y coma, como lo guarda una planilla en\n"
    "español (UTF-8, coma decimal, punto de miles opcional, campos entre comillas opcionales).\n"
    "La primera línea nombra las columnas, en cualquier orden:\n"
    "  idOficial Localidad CalleCalz IdentifCalz InicioTramo FinTramo LargTramo AnchoTramo\n"
    "  NoPistas TipoPav EstadoPav GrieFisu ReempLosas NoLosas AnchoLosas LargoLosas\n"
    "  EstadoSellos baches Grietas Desprendim Ahuellam Rugosidad VLfp BUfp C2Efp C+2Efp VLpp\n"
    "  BUpp C2Epp C+2Epp LocColect\n"
    "idOficial es el código de 5 dígitos de la comuna; las listas aceptan los textos del\n"
    "formulario; TipoPav es HORMIGÓN o ASFALTO; LocColect es Si o No.\n"
    "Si alguna línea tiene errores se informan todos como \"línea N, columna X: motivo\" y no se\n"
    "guarda nada.\n"
    "\n"
    "Salida: una línea por tramo con el número de línea, los resultados (IndiceGr, C1, C2, C3,\n"
    "P, TMDA, VP, CasoTipo, PolSugerida, ReferidoPol, BNA, BC, TIR, las siete cantidades,\n"
    "Presupuesto, CostosUnitarios) y, con --guardar, idProyecto.\n";

struct Argumentos {
    QString baseDatos;
    bool lote = false;
    lote::Opciones opciones;
    QString error;
};

Argumentos leerArgumentos(const QStringList& args) {
    Argumentos a;
    QStringList libres;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const auto valor = [&]() -> std::optional<QString> {
            if (i + 1 < args.size())
                return args.at(++i);
            a.error = QStringLiteral("Falta el valor de %1.").arg(arg);
            return std::nullopt;
        };
        if (arg == QLatin1String("--base-datos")) {
            if (const auto v = valor())
                a.baseDatos = *v;
        } else if (arg == QLatin1String("--salida")) {
            if (const auto v = valor())
                a.opciones.salida = *v;
        } else if (arg == QLatin1String("--guardar")) {
            a.opciones.guardar = true;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            a.error = QStringLiteral("Opción desconocida: %1").arg(arg);
        } else {
            libres << arg;
        }
    }
    if (!libres.isEmpty() && libres.first() == QLatin1String("evaluar")) {
        a.lote = true;
        if (libres.size() != 2)
            a.error = QStringLiteral("Indique un archivo de campaña: telpavidu evaluar ARCHIVO");
        else
            a.opciones.archivo = libres.at(1);
    } else if (!libres.isEmpty()) {
        a.error = QStringLiteral("Orden desconocida: %1").arg(libres.first());
    } else if (a.opciones.guardar || !a.opciones.salida.isEmpty()) {
        a.error = QStringLiteral("--guardar y --salida son opciones de «telpavidu evaluar».");
    }
    if (a.baseDatos.isEmpty())
        a.baseDatos = platform::rutaBaseDatosPredeterminada();
    return a;
}

// The campaign command needs no display at all.
int ejecutarLote(int argc, char** argv, const Argumentos& a) {
    QCoreApplication aplicacion(argc, argv);
    QTextStream salida(stdout);
    QTextStream errores(stderr);
    const db::Apertura apertura = db::abrirBaseDatos(a.baseDatos);
    if (!apertura.ok) {
        errores << apertura.error << '\n';
        return 2;
    }
    platform::RelojSistema reloj;
    return lote::evaluarCampana(a.opciones, reloj, salida, errores);
}

int ejecutarVentanas(int argc, char** argv, const Argumentos& a) {
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TelpaVidu"));
    QApplication::setApplicationDisplayName(QStringLiteral("TelpaVidu"));
    platform::MensajesQt mensajes;
    platform::RelojSistema reloj;
    platform::EscritorioQt escritorio;
    const db::Apertura apertura = db::abrirBaseDatos(a.baseDatos);
    if (!apertura.ok) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(apertura.error));
        mensajes.error(platform::kTituloAplicacion, apertura.error);
        return 2;
    }
    platform::Plataforma plataforma{mensajes, reloj, escritorio};
    Coordinador ventanas(plataforma);
    ventanas.mostrar();
    return QApplication::exec();
}

} // namespace

int ejecutar(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kAyuda, stdout);
        return 0;
    }
    const Argumentos a = leerArgumentos(args);
    if (!a.error.isEmpty()) {
        std::fprintf(stderr, "%s\nAyuda: telpavidu --help\n", qUtf8Printable(a.error));
        return 2;
    }
    return a.lote ? ejecutarLote(argc, argv, a) : ejecutarVentanas(argc, argv, a);
}

} // namespace app
