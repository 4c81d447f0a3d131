/*
 * Defines the command-line interface as two static tables, the options and the commands, and
 * drives everything from them. analizar() turns the arguments into a Llamada, checking options,
 * command, argument count, required options and which options each command accepts.
 * ejecutarOrden() then builds a Contexto, protects the database path from being used as output,
 * runs the command's own check and opens the database only if the command needs it. Finally it
 * calls the command's action. textoAyuda() builds the help from the same tables, so a new entry
 * appears in the usage, the option list and the per-command help without further code.
 */
#include "app/Ordenes.h"

#include "app/AcercaDe.h"
#include "app/Module1.h"
#include "db/CopiaBase.h"
#include "db/Postgres.h"
#include "db/Respaldo.h"
#include "db/Revision.h"
#include "evaluation/TablaIndicadores.h"
#include "plan/ComandoPrograma.h"
#include "plan/ComandoRed.h"
#include "plan/OrdenExportar.h"
#include "platform/Salidas.h"
#include "survey/Campana.h"
#include "survey/Reevaluacion.h"

#include <QDir>

namespace app {

namespace {

// --base-datos is valid with any command, or with none: analizar stores it in rutaBase rather than
// in opciones, so it never triggers the "es una opción de" error.
const QString kBaseDatos = QStringLiteral("--base-datos");

// The destination is first vetted by platform::permitirSalida; only an allowed path reaches
// db::respaldar. Either failure leaves its message in `error` and exits with kSalidaNoPuede.
int respaldarBase(Contexto& c) {
    QString error;
    const std::optional<platform::SalidaPermitida> destino =
        platform::permitirSalida(c.argumentos.at(0), {}, &error);
    if (!destino || !db::respaldar(c.bd, *destino, &error)) {
        c.errores << error << '\n';
        return kSalidaNoPuede;
    }
    c.salida << QStringLiteral("Respaldo escrito en %1.\n")
                    .arg(QDir::toNativeSeparators(c.argumentos.at(0)));
    return kSalidaBien;
}

// A backup that restaurar refuses exits with kSalidaRechazada, and any other failure with
// kSalidaNoPuede. On success r.respaldo is where the replaced database was kept.
int restaurarBase(Contexto& c) {
    const db::Restauracion r = db::restaurar(c.bd, c.argumentos.at(0), c.reloj.ahora());
    if (!r.ok()) {
        c.errores << r.error << '\n';
        return r.rechazada ? kSalidaRechazada : kSalidaNoPuede;
    }
    c.salida << QStringLiteral("Base de datos restaurada desde %1. La anterior quedó en %2.\n")
                    .arg(QDir::toNativeSeparators(c.argumentos.at(0)),
                         QDir::toNativeSeparators(r.respaldo));
    return kSalidaBien;
}

// The options of a command in the usage line: "[--salida ARCHIVO]".
QString usoOpcion(const QString& nombre) {
    // A flag gives "[--guardar]" and an option with a value gives "[--salida ARCHIVO]"; an unknown
    // name gives an empty string. Callers strip the brackets with mid(1).chopped(1) for required
    // options.
    for (const Opcion& o : opciones())
        if (o.nombre == nombre)
            return QStringLiteral("[%1]").arg(
                o.valor.isEmpty() ? o.nombre : o.nombre + QLatin1Char(' ') + o.valor);
    return {};
}

// Prefixes the first line and every line after a newline with `columnas` spaces. For example,
// "a\nb" with 2 gives "  a\n  b".
QString sangrar(const QString& texto, int columnas) {
    const QString sangria(columnas, QLatin1Char(' '));
    return sangria + QString(texto).replace(QLatin1Char('\n'), QLatin1Char('\n') + sangria);
}

// Linear search over the static table, so the returned pointer stays valid for the life of the
// process; null when the name is not an option.
const Opcion* buscarOpcion(const QString& nombre) {
    for (const Opcion& o : opciones())
        if (o.nombre == nombre)
            return &o;
    return nullptr;
}

// Same lookup over the command table; null means analizar reports "Orden desconocida".
const Orden* buscarOrden(const QString& nombre) {
    for (const Orden& o : ordenes())
        if (o.nombre == nombre)
            return &o;
    return nullptr;
}

// "«telpavidu evaluar»" for each command that takes the option.
QString ordenesConOpcion(const QString& opcion) {
    // Joined with " o ", e.g. "«telpavidu evaluar» o «telpavidu programa»" for --guardar, in table
    // order.
    QStringList nombres;
    for (const Orden& o : ordenes())
        if (o.opciones.contains(opcion))
            nombres << QStringLiteral("«telpavidu %1»").arg(o.nombre);
    return nombres.join(QStringLiteral(" o "));
}

} // namespace

// Built once on first call. Its order is the order of the "Opciones" section of the help. An entry
// with an empty value name is a flag, and analizar consumes no following argument for it.
const QList<Opcion>& opciones() {
    static const QList<Opcion> o{
        {kBaseDatos, QStringLiteral("RUTA"),
         QStringLiteral("Base de datos de casos a usar; se crea si no existe. Por omisión,\n"
                        "CasosTipicos.sqlite en la carpeta de datos del usuario. También una\n"
                        "base PostgreSQL compartida: postgresql://usuario@servidor:puerto/base\n"
                        "(contraseña en PGPASSWORD o ~/.pgpass, nunca en la dirección).")},
        {QStringLiteral("--guardar"),
         {},
         QStringLiteral("evaluar: guarda cada tramo evaluado como proyecto, igual que\n"
                        "\"Guardar\"; todos o ninguno. programa: deja la programación de la\n"
                        "comuna exactamente en los proyectos elegidos.")},
        {QStringLiteral("--salida"), QStringLiteral("ARCHIVO"),
         QStringLiteral("evaluar, programa, historial: escribe los resultados en ARCHIVO y no\n"
                        "en la pantalla. exportar: el libro .xlsx a escribir (lo reemplaza).\n"
                        "red: el libro .xlsx o el .csv a escribir.")},
        {QStringLiteral("--comuna"), QStringLiteral("CODIGO"),
         QStringLiteral("Código de 5 dígitos de la comuna.")},
        {QStringLiteral("--presupuesto"), QStringLiteral("UF"),
         QStringLiteral("Presupuesto disponible en UF, mayor que cero (12.345,67 o 12345,67).")},
        {QStringLiteral("--metodo"), QStringLiteral("bc|optimo"),
         QStringLiteral("Selección por B/C o la óptima (por omisión).")},
        {QStringLiteral("--ano"), QStringLiteral("AAAA"),
         QStringLiteral("exportar, programa: año de postulación del programa; por omisión,\n"
                        "el actual. red: el año del libro, o el único del .csv; por omisión,\n"
                        "todos. evaluar: año de postulación de los tramos cuya columna\n"
                        "«Año postulación» falta o está vacía; por omisión, el actual.")},
        {QStringLiteral("--proyecto"), QStringLiteral("N"),
         QStringLiteral("Número del proyecto (idProyecto), el de la lista de proyectos.")},
        {QStringLiteral("--reemplazar"),
         {},
         QStringLiteral("Sustituye el contenido de un destino que ya tiene proyectos.")},
        {QStringLiteral("--duplicados"), QStringLiteral("omitir|reemplazar"),
         QStringLiteral("evaluar --guardar: qué hacer con los tramos\n"
                        "ya guardados (el mismo tramo, con el mismo año de postulación):\n"
                        "omitirlos, o reemplazar los proyectos guardados, que conservan su\n"
                        "número y su programación. Sin esta opción, si hay alguno no se\n"
                        "guarda nada.")},
        {QStringLiteral("--fuente"), QStringLiteral("TEXTO"),
         QStringLiteral("indicadores importar: de dónde proviene la tabla, por ejemplo\n"
                        "\"Resolución Exenta N° 123 de 2026\"; obligatoria si no es la tabla\n"
                        "ilustrativa que trae el programa.")},
        {QStringLiteral("--todas"),
         {},
         QStringLiteral("reevaluar: todos los proyectos de la comuna, no solo los calculados\n"
                        "con costos o indicadores anteriores.")},
    };
    return o;
}

namespace {

// Field order must follow campana::Opciones. argumentos.at(0) relies on analizar having required
// exactly the one ARCHIVO argument of "evaluar".
campana::Opciones opcionesCampana(const Contexto& c) {
    return {c.argumentos.at(0), c.valor(QStringLiteral("--salida")),
            c.tiene(QStringLiteral("--guardar")), c.valor(QStringLiteral("--duplicados")),
            c.valor(QStringLiteral("--ano"))};
}

} // namespace

// Built once; table order is the order of the usage lines and of the per-command help. The flag
// after each description is false only for plantilla, migrar and comprobar, whose actions do not
// use c.bd; migrar also sets one more trailing flag to false.
const QList<Orden>& ordenes() {
    static const QList<Orden> o{
        {QStringLiteral("evaluar"),
         {QStringLiteral("ARCHIVO")},
         QStringLiteral("un archivo de campaña"),
         {QStringLiteral("--guardar"), QStringLiteral("--salida"), QStringLiteral("--duplicados"),
          QStringLiteral("--ano")},
         QStringLiteral("Evalúa sin ventanas cada tramo de una campaña de encuestas, con el mismo "
                        "cálculo que\nel botón \"Evaluar\"."),
         true,
         [](Contexto& c) {
             // Evaluation, storing and output are delegated to campana::evaluarCampana with the
             // process connection in c.bd.
             return campana::evaluarCampana(opcionesCampana(c), c.reloj, c.salida, c.errores, c.bd);
         },
         &campana::ayuda,
         {},
         [](const Contexto& c) { return campana::comprobarRutas(opcionesCampana(c), c.rutaBase); }},
        {QStringLiteral("programa"),
         {},
         {},
         {QStringLiteral("--comuna"), QStringLiteral("--presupuesto"), QStringLiteral("--metodo"),
          QStringLiteral("--guardar"), QStringLiteral("--salida"), QStringLiteral("--ano")},
         QStringLiteral("Elige el programa comunal bajo un presupuesto, por B/C o el óptimo\n"
                        "probado, como en la ventana; con --guardar lo deja como programación."),
         true,
         [](Contexto& c) {
             // Options not given are read as given by c.valor; --metodo is only set when present,
             // so OpcionesPrograma keeps its own default otherwise.
             plan::OpcionesPrograma o;
             o.comuna = c.valor(QStringLiteral("--comuna"));
             o.presupuesto = c.valor(QStringLiteral("--presupuesto"));
             if (c.tiene(QStringLiteral("--metodo")))
                 o.metodo = c.valor(QStringLiteral("--metodo"));
             o.guardar = c.tiene(QStringLiteral("--guardar"));
             o.salida = c.valor(QStringLiteral("--salida"));
             // As in the window: the programme of the current year unless another is given.
             o.ano = c.tiene(QStringLiteral("--ano")) ? c.valor(QStringLiteral("--ano"))
                                                      : QString::number(c.reloj.hoy().year());
             return plan::programaComunal(o, c.salida, c.errores, c.bd);
         },
         &plan::ayudaPrograma,
         {QStringLiteral("--comuna"), QStringLiteral("--presupuesto")},
         {}},
        {QStringLiteral("plantilla"),
         {QStringLiteral("ARCHIVO")},
         QStringLiteral("dónde escribir la plantilla"),
         {},
         QStringLiteral(
             "Escribe la plantilla de campaña (PlantillaCampana.xlsx) en ARCHIVO: la hoja "
             "\"Campaña\"\ncon las columnas y sus listas, y una hoja de instrucciones "
             "con un ejemplo."),
         false,
         [](Contexto& c) {
             // The template is written without a database; the rejection check below runs first so
             // that the case database cannot be the target.
             return campana::escribirPlantillaOrden(c.argumentos.at(0), c.salida, c.errores);
         },
         {},
         {},
         [](const Contexto& c) { return platform::rechazoSalida(c.argumentos.value(0)); }},
        {QStringLiteral("exportar"),
         {QStringLiteral("programa|ficha")},
         QStringLiteral("qué exportar, programa o ficha"),
         {QStringLiteral("--comuna"), QStringLiteral("--ano"), QStringLiteral("--proyecto"),
          QStringLiteral("--salida")},
         QStringLiteral("Escribe el programa comunal (--comuna CODIGO [--ano AAAA]) o la ficha "
                        "de un\nproyecto (--proyecto N) en el libro --salida ARCHIVO.xlsx, "
                        "igual que el botón\n\"Exportar a Excel\" de \"Plan de Inversiones\"."),
         true,
         [](Contexto& c) {
             // The trailing {} leaves the last field of the export options empty.
             return plan::exportarDesdeOrden({c.argumentos.at(0),
                                              c.valor(QStringLiteral("--comuna")),
                                              c.valor(QStringLiteral("--ano")),
                                              c.valor(QStringLiteral("--proyecto")),
                                              c.valor(QStringLiteral("--salida")),
                                              {}},
                                             c.reloj, c.salida, c.errores, c.bd);
         },
         &plan::ayudaExportar,
         {QStringLiteral("--salida")},
         [](const Contexto& c) {
             // Only the --salida path is vetted here; a missing --salida is already caught as a
             // required option in analizar.
             return platform::rechazoSalida(c.valor(QStringLiteral("--salida")));
         }},
        {QStringLiteral("red"),
         {},
         {},
         {QStringLiteral("--comuna"), QStringLiteral("--ano"), QStringLiteral("--salida")},
         QStringLiteral("Escribe el estado de la red de la comuna por año (tramos, largo y área "
                        "por pavimento,\ncondición y acción; programado y pendiente) en un libro "
                        ".xlsx o un .csv."),
         true,
         [](Contexto& c) {
             return plan::ordenRed({c.valor(QStringLiteral("--comuna")),
                                    c.valor(QStringLiteral("--ano")),
                                    c.valor(QStringLiteral("--salida"))},
                                   c.reloj, c.salida, c.errores, c.bd);
         },
         &plan::ayudaRed,
         {QStringLiteral("--comuna"), QStringLiteral("--salida")},
         [](const Contexto& c) {
             // The second argument is true for "red" and false for "historial", the two commands
             // sharing this check.
             return plan::comprobarSalidaRed(c.valor(QStringLiteral("--salida")), true);
         }},
        {QStringLiteral("historial"),
         {},
         {},
         {QStringLiteral("--comuna"), QStringLiteral("--salida")},
         QStringLiteral("Escribe cada inspección de la comuna con su tramo, por tramo y fecha, en "
                        "CSV o en\n--salida ARCHIVO (.csv o .xlsx)."),
         true,
         [](Contexto& c) {
             return plan::ordenHistorial(
                 {c.valor(QStringLiteral("--comuna")), {}, c.valor(QStringLiteral("--salida"))},
                 c.salida, c.errores, c.bd);
         },
         {},
         {QStringLiteral("--comuna")},
         [](const Contexto& c) {
             return plan::comprobarSalidaRed(c.valor(QStringLiteral("--salida")), false);
         }},
        {QStringLiteral("migrar"),
         {QStringLiteral("ORIGEN"), QStringLiteral("DESTINO")},
         QStringLiteral("el origen y el destino"),
         {QStringLiteral("--reemplazar")},
         QStringLiteral("Copia una base de datos de casos completa entre un archivo SQLite y un "
                        "servidor\nPostgreSQL (en cualquier sentido), con sus números de "
                        "proyecto."),
         false,
         [](Contexto& c) {
             // Both ends are given explicitly, so the process connection and --base-datos are not
             // used by the copy.
             return db::migrarBase(c.argumentos.at(0), c.argumentos.at(1),
                                   c.tiene(QStringLiteral("--reemplazar")), c.salida, c.errores);
         },
         &db::ayudaMigrar,
         {},
         [](const Contexto& c) {
             return db::rechazoMigrar(c.argumentos.value(0), c.argumentos.value(1));
         },
         false},
        {QStringLiteral("comprobar"),
         {},
         {},
         {},
         QStringLiteral("Lee completa la base de datos, sin cambiarla, y dice si está sana o qué "
                        "tablas están\ndañadas y qué hacer."),
         false,
         [](Contexto& c) { return db::comprobarOrden(c.rutaBase, c.salida, c.errores); },
         &db::ayudaComprobar,
         {},
         {}},
        {QStringLiteral("indicadores"),
         {QStringLiteral("importar|exportar"), QStringLiteral("ARCHIVO")},
         QStringLiteral("importar o exportar y un archivo"),
         {QStringLiteral("--fuente")},
         QStringLiteral("importar: reemplaza la tabla de indicadores económicos por la de "
                        "ARCHIVO (.xlsx o\ntexto separado), si está completa y sin errores; "
                        "antes respalda la base de datos.\nexportar: escribe la tabla en uso "
                        "en ARCHIVO (.xlsx o texto separado por «;»)."),
         true,
         [](Contexto& c) {
             return evaluation::ordenIndicadores(c.argumentos.at(0), c.argumentos.at(1),
                                                 c.valor(QStringLiteral("--fuente")), c.reloj,
                                                 c.salida, c.errores, c.bd);
         },
         {},
         {},
         [](const Contexto& c) {
             // Only exportar writes ARCHIVO, so only it vets the path and rejects --fuente. For
             // importar ARCHIVO is read, and no check runs here.
             if (c.argumentos.value(0) == QLatin1String("exportar"))
                 return c.tiene(QStringLiteral("--fuente"))
                            ? QStringLiteral("--fuente es una opción de «indicadores importar».")
                            : platform::rechazoSalida(c.argumentos.value(1));
             return QString();
         }},
        {QStringLiteral("reevaluar"),
         {},
         {},
         {QStringLiteral("--comuna"), QStringLiteral("--todas")},
         QStringLiteral("Evalúa de nuevo, desde su encuesta guardada, los proyectos de la comuna "
                        "calculados con\ncostos unitarios o indicadores anteriores (todos con "
                        "--todas); escribe lo que cambia\ny lo guarda, con sus números y su "
                        "programación."),
         true,
         [](Contexto& c) {
             // Comuna is required; --todas widens the set of projects as its help text states.
             return survey::ordenReevaluar(
                 {c.valor(QStringLiteral("--comuna")), c.tiene(QStringLiteral("--todas"))}, c.reloj,
                 c.salida, c.errores, c.bd);
         },
         &survey::ayudaReevaluar,
         {QStringLiteral("--comuna")},
         {}},
        {QStringLiteral("respaldar"),
         {QStringLiteral("ARCHIVO")},
         QStringLiteral("el archivo del respaldo"),
         {},
         QStringLiteral("Escribe en ARCHIVO una copia completa de la base de datos, aunque el "
                        "programa esté\nabierto."),
         true,
         &respaldarBase,
         {},
         {},
         [](const Contexto& c) { return platform::rechazoSalida(c.argumentos.value(0)); }},
        {QStringLiteral("restaurar"),
         {QStringLiteral("ARCHIVO")},
         QStringLiteral("el archivo del respaldo"),
         {},
         QStringLiteral("Reemplaza la base de datos por el respaldo ARCHIVO, después de "
                        "comprobarlo; la base\nanterior queda en la carpeta «respaldos» junto a "
                        "ella."),
         true,
         &restaurarBase,
         {},
         {},
         {}},
    };
    return o;
}

// Checks run in a fixed order, and the first error found is the one returned. --help or -h, then
// --version, win wherever they appear, even beside unknown options. Options may come before,
// between or after the positional words. In "evaluar --salida r.csv c.xlsx" the value r.csv is
// consumed, leaving the positionals evaluar and c.xlsx.
Llamada analizar(const QStringList& args) {
    Llamada l;
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        l.accion = Llamada::Accion::Ayuda;
        return l;
    }
    if (args.contains(QStringLiteral("--version"))) {
        l.accion = Llamada::Accion::Version;
        return l;
    }
    QStringList libres;
    QStringList dadas; // options in the order given
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Any word starting with '-' is taken as an option, so a positional value such as "-5" is
        // reported as an unknown option.
        if (!arg.startsWith(QLatin1Char('-'))) {
            libres << arg;
            continue;
        }
        const Opcion* o = buscarOpcion(arg);
        if (!o) {
            l.error = QStringLiteral("Opción desconocida: %1").arg(arg);
            return l;
        }
        QString valor;
        // Only options whose table entry names a value take the next argument; at the end of the
        // list this yields "Falta el valor de …".
        if (!o->valor.isEmpty()) {
            if (++i >= args.size()) {
                l.error = QStringLiteral("Falta el valor de %1.").arg(arg);
                return l;
            }
            valor = args.at(i);
        }
        // A repeated option keeps its last value, both here and in opciones; dadas may list it
        // twice, which the final loop tolerates.
        if (arg == kBaseDatos) {
            l.rutaBase = valor;
        } else {
            l.opciones.insert(arg, valor);
            dadas << arg;
        }
    }

    // With no positional word the action stays the default, and l.orden stays null. Any option
    // other than --base-datos then fails in the final loop, since ordenesConOpcion names the
    // commands that take it.
    if (!libres.isEmpty()) {
        l.orden = buscarOrden(libres.first());
        if (!l.orden) {
            l.error = QStringLiteral("Orden desconocida: %1").arg(libres.first());
            return l;
        }
        l.accion = Llamada::Accion::Orden;
        l.argumentos = libres.mid(1);
        // Commands with no arguments get a message listing the extra words; the count check below
        // would otherwise print an empty "Indique" text.
        if (l.orden->argumentos.isEmpty() && !l.argumentos.isEmpty()) {
            l.error = QStringLiteral("«telpavidu %1» no lleva argumentos: %2")
                          .arg(l.orden->nombre, l.argumentos.join(QLatin1Char(' ')));
            return l;
        }
        // E.g. "migrar a.sqlite" gives "Indique el origen y el destino: telpavidu migrar ORIGEN
        // DESTINO".
        if (l.argumentos.size() != l.orden->argumentos.size()) {
            l.error = QStringLiteral("Indique %1: telpavidu %2 %3")
                          .arg(l.orden->queFalta, l.orden->nombre,
                               l.orden->argumentos.join(QLatin1Char(' ')));
            return l;
        }
    }
    if (l.orden)
        for (const QString& opcion : l.orden->obligatorias)
            if (!l.opciones.contains(opcion)) {
                // E.g. "programa --comuna 13101" without --presupuesto gives "Indique
                // --presupuesto UF: telpavidu programa".
                l.error = QStringLiteral("Indique %1: telpavidu %2")
                              .arg(usoOpcion(opcion).mid(1).chopped(1), l.orden->nombre);
                return l;
            }
    // Options are checked in the order given, so the first stray one is the one reported.
    for (const QString& opcion : dadas) {
        if (l.orden && l.orden->opciones.contains(opcion))
            continue;
        l.error = QStringLiteral("%1 es una opción de %2.").arg(opcion, ordenesConOpcion(opcion));
        return l;
    }
    return l;
}

// Requires llamada.orden to be non-null, i.e. an Accion::Orden result of analizar. The command's
// check runs before the database is opened, so a rejected call does not create a database file at
// rutaBase.
int ejecutarOrden(const Llamada& llamada, const QString& rutaBase, const platform::Reloj& reloj,
                  QTextStream& salida, QTextStream& errores) {
    const Orden& orden = *llamada.orden;
    Contexto c{llamada.argumentos, llamada.opciones, rutaBase, {}, reloj, salida, errores};
    // No output of any command may be the case database, opened or not.
    if (orden.usaBaseDatos && !db::esDireccionPostgres(rutaBase))
        platform::protegerBaseDatos(rutaBase);
    if (orden.comprobar)
        if (const QString rechazo = orden.comprobar(c); !rechazo.isEmpty()) {
            errores << rechazo << '\n';
            return kSalidaNoPuede;
        }
    if (orden.abreBase) {
        const db::Apertura apertura = Module1::abrir(rutaBase);
        if (!apertura.ok) {
            errores << apertura.error << '\n';
            return kSalidaNoPuede;
        }
        // Commands that do not open the base get the default-constructed c.bd.
        c.bd = Module1::conexion();
    }
    return orden.ejecutar(c);
}

// Each command gives one usage line from its arguments and options, with required options shown
// without brackets, followed by its description indented by 6. Then come the option table and the
// extra help of the commands that have one.
QString textoAyuda() {
    QString t = QStringLiteral(
        "TelpaVidu: aplicación simplificada de la metodología TELPA de conservación de "
        "pavimentos\nurbanos. Encueste cada tramo de una vía, evalúelo (índices de estado, "
        "tránsito, caso tipo,\nacción de conservación, indicadores económicos, cantidades y "
        "presupuesto en UF), guárdelo\ncomo proyecto y arme el plan comunal de mantenimiento.\n"
        "\n"
        "Uso:\n"
        "  telpavidu [--base-datos RUTA]\n"
        "      Abre la aplicación.\n");
    for (const Orden& o : ordenes()) {
        QStringList uso{QStringLiteral("telpavidu"), o.nombre};
        uso << o.argumentos;
        for (const QString& opcion : o.opciones)
            uso << (o.obligatorias.contains(opcion) ? usoOpcion(opcion).mid(1).chopped(1)
                                                    : usoOpcion(opcion));
        uso << usoOpcion(kBaseDatos);
        // A long usage goes on in the next line, as a terminal of 90 columns shows it.
        QString linea = QStringLiteral(" ");
        for (const QString& parte : uso) {
            if (linea.size() + 1 + parte.size() > 90) {
                t += linea + QLatin1Char('\n');
                linea = QStringLiteral("     ");
            }
            linea += QLatin1Char(' ') + parte;
        }
        t += linea + QLatin1Char('\n') + sangrar(o.descripcion, 6) + QLatin1Char('\n');
    }
    t += QStringLiteral("\nOpciones:\n");
    // Two spaces plus a name padded to 18 plus two spaces put the help text at column 22;
    // sangrar(…, 22).mid(22) drops the first line's indent and keeps it for the following lines.
    // leftJustified does not cut, so a longer name such as "--duplicados omitir|reemplazar" only
    // shifts its own first line.
    const auto opcion = [&t](const QString& nombre, const QString& ayuda) {
        t += QStringLiteral("  ") + nombre.leftJustified(18) + QStringLiteral("  ") +
             sangrar(ayuda, 22).mid(22) + QLatin1Char('\n');
    };
    for (const Opcion& o : opciones())
        opcion(o.valor.isEmpty() ? o.nombre : o.nombre + QLatin1Char(' ') + o.valor, o.ayuda);
    opcion(QStringLiteral("-h, --help"), QStringLiteral("Muestra esta ayuda."));
    opcion(QStringLiteral("--version"), QStringLiteral("Muestra la versión del programa."));
    // Commands with their own help function add a section after the options, in table order.
    for (const Orden& o : ordenes())
        if (o.ayuda)
            t += QLatin1Char('\n') + o.ayuda();
    return t;
}

// Relies on the first line of lineasAcercaDe() being the name and version.
QString textoVersion() {
    return lineasAcercaDe().first() + QLatin1Char('\n');
}

} // namespace app
