#pragma once

#include "platform/Reloj.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

// The command line: one table of commands and one of options, the parser and the Spanish help,
// all drawn from the tables. A command is one row of ordenes() calling one function of its
// subsystem; running the program without a command opens the windows.
namespace app {

// Exit status of the program and of every command.
enum Salida : int {
    kSalidaBien = 0,      // done
    kSalidaRechazada = 1, // the input was refused; nothing was changed
    kSalidaNoPuede = 2,   // cannot run: bad arguments, an unreadable file, an unusable database
};

struct Opcion {
    QString nombre; // "--salida"
    QString valor;  // name of its value in the help ("ARCHIVO"); empty for a flag
    QString ayuda;  // Spanish; "\n" starts a continuation line
};

// What a command receives.
struct Contexto {
    QStringList argumentos;           // positional, in the order of Orden::argumentos
    QHash<QString, QString> opciones; // given options; a flag maps to an empty text
    QString rutaBase;                 // the case database file
    QSqlDatabase bd;                  // open when Orden::abreBase, else invalid
    const platform::Reloj& reloj;
    QTextStream& salida;
    QTextStream& errores;

    bool tiene(const QString& opcion) const { return opciones.contains(opcion); }
    QString valor(const QString& opcion) const { return opciones.value(opcion); }
};

struct Orden {
    QString nombre;         // "evaluar"
    QStringList argumentos; // names of its positional arguments in the help ("ARCHIVO")
    QString queFalta;       // Spanish, "un archivo de campaña": said when they are missing
    QStringList opciones;   // options it takes besides --base-datos
    QString descripcion;    // Spanish, for the help; "\n" starts a continuation line
    bool abreBase = true;   // run with the case database open (created when missing)
    std::function<int(Contexto& c)> ejecutar; // returns a Salida
    std::function<QString()> ayuda;           // a section of its own at the end of the help
    QStringList obligatorias;                 // options of `opciones` it cannot run without
    // Why the arguments may not be used (an output that is an input); checked before anything
    // is opened. Empty or absent: they may.
    std::function<QString(const Contexto& c)> comprobar;
    // --base-datos names the case database it works on, which no output may be; false for a
    // command that names its databases itself.
    bool usaBaseDatos = true;
};

const QList<Opcion>& opciones();
const QList<Orden>& ordenes();

// The parsed command line.
struct Llamada {
    enum class Accion { Ventanas, Orden, Ayuda, Version };
    Accion accion = Accion::Ventanas;
    const Orden* orden = nullptr; // with Accion::Orden
    QStringList argumentos;
    QHash<QString, QString> opciones;
    QString rutaBase; // --base-datos; empty when not given
    QString error;    // Spanish; set when the arguments are refused (exit kSalidaNoPuede)
};

// Parses the arguments that follow the program name. Options may come before or after the
// command; --help (or -h) anywhere asks for the help, --version for the version.
Llamada analizar(const QStringList& argumentos);

// Runs the command of `llamada` on the database at `rutaBase`, without any window. Returns a
// Salida.
int ejecutarOrden(const Llamada& llamada, const QString& rutaBase, const platform::Reloj& reloj,
                  QTextStream& salida, QTextStream& errores);

QString textoAyuda();
QString textoVersion();

} // namespace app
