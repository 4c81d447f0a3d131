#pragma once

#include "evaluation/RegistroEncuesta.h"
#include "evaluation/Resultado.h"
#include "formats/ListaProblemas.h"
#include "platform/Reloj.h"
#include "survey/Guardado.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>

// A survey campaign file, taken in section by section: read (a workbook or delimited text, see
// formatos::LectorTabla), checked as the survey form would accept it, evaluated and optionally
// stored, holding only the section at hand. The import window runs it in slices between
// events; "telpavidu evaluar" in one go.
namespace campana {

struct Problema {
    qint64 numero = 0; // line or row; 0 for the file as a whole
    bool fila = false; // a workbook row rather than a line of text
    QString columna;   // as the file heads it; "-" for the whole line
    QString motivo;
    // "línea 12, columna Longitud: motivo" (or "fila 12, …").
    QString texto() const;
};

// The problems of a file: the first 200 kept whole, all of them counted.
using Problemas = formatos::ListaProblemas<Problema>;

using formatos::citar;

struct Resumen {
    qint64 secciones = 0;
    QMap<QString, QMap<QString, qint64>> acciones; // pavement -> suggested action -> sections
    double presupuesto = 0;                        // UF, the stored (rounded) budgets added
    QMap<QString, qint64> comunas;                 // commune code -> sections
    qint64 duplicados = 0;                         // sections already stored
    qint64 tramosNuevos = 0;                       // network sections the stored run created
    qint64 tramosConocidos = 0; // network sections already known it inspected again
    qint64 fechasDelDia = 0;    // sections without a survey date, given the import day
    bool operator==(const Resumen&) const = default;
};

// "Santiago (13101): 120 tramos; Providencia (13123): 1 tramo", largest first.
QString textoComunas(const QMap<QString, qint64>& comunas, const QSqlDatabase& bd);
// The commune with most sections (the first code of equals); empty when there is none.
QString comunaPrincipal(const QMap<QString, qint64>& comunas);

// "3 tramos nuevos, 5 ya conocidos" once stored; and how many took the import day as their
// survey date. Empty when there is nothing to say.
QString textoTramos(const Resumen& resumen, const QDate& hoy);

// "1 tramo ya está guardado como proyecto", "3 tramos ya están guardados como proyectos".
QString textoDuplicados(qint64 cantidad);

// What becomes of a section already stored as a project: an inspection of the same network
// section (commune, street, carriageway and ends compared without case, accents or repeated
// blanks) for the same application year.
enum class Duplicados {
    Rechazar,   // nothing is stored while there is one
    Omitir,     // the stored project stays; the section is not stored
    Reemplazar, // the section takes the stored project's place, number and programme tick
};

// The inspections already stored, by section and application year, as the duplicate check
// compares them: a commune's are read once, at its first section looked up.
class TramosGuardados {
public:
    explicit TramosGuardados(const QSqlDatabase& bd);
    // A section's place: street, carriageway and ends without case, accents or repeated blanks.
    static QString clave(const RegistroEncuesta& r);
    // The number of the stored inspection of `comuna`'s section at `clave` for year `ano` (the
    // lowest of several), or none; false + *error when the commune's could not be read.
    bool buscar(const QString& comuna, const QString& clave, int ano,
                std::optional<qint64>* proyecto, QString* error);
    // Whether a stored project is in its commune's programme; false + *error when unknown.
    bool enPrograma(qint64 proyecto, bool* incluido, QString* error);

private:
    QSqlDatabase bd_;
    QHash<QString, QHash<QString, qint64>> porComuna_;
};

struct Duplicado {
    qint64 numero = 0; // line or row of the file
    bool fila = false; // a workbook row rather than a line of text
    qint64 idProyecto = 0;
    QString calle, calzada, desde, hasta;
    // "línea 12: AV. X (ÚNICA) de A a B ya está guardado como proyecto N° 45".
    QString texto() const;
};

struct SeccionProcesada {
    qint64 numero = 0; // line or row
    const RegistroEncuesta& registro;
    const evaluation::Resultado& resultado;
    const survey::ValoresGuardados& valores; // as stored
    qint64 idProyecto = 0;                   // when stored
};

class Proceso {
public:
    Proceso(const platform::Reloj& reloj, const QSqlDatabase& bd);
    ~Proceso(); // what was stored and not confirmed is rolled back
    Proceso(const Proceso&) = delete;
    Proceso& operator=(const Proceso&) = delete;

    // Opens the file and checks its header. With `guardar` a write transaction begins (waiting
    // for another writer up to the connection's busy timeout) and each sound section is stored
    // as it is evaluated, a section already stored as `duplicados` says; confirmar() commits.
    // false when nothing more can be done: error(), or the header's problemas().
    bool iniciar(const QString& ruta, bool guardar, Duplicados duplicados = Duplicados::Rechazar);
    // The application year of the sections whose file gives none (by default the clock's);
    // before iniciar().
    void fijarAno(int ano);
    // Takes sections for about `milisegundos` (all that remain when 0); true while some remain
    // and the run can go on.
    bool avanzar(int milisegundos = 0);
    double avance() const;
    bool esLibro() const;
    QString descripcion() const;

    const Problemas& problemas() const;
    // Unusual values, as the form asks about them: told, not refused (Problema::motivo).
    const Problemas& avisos() const;
    const Resumen& resumen() const;
    // The sections already stored: the first Problemas::kMaximo of resumen().duplicados.
    const QList<Duplicado>& duplicados() const;
    // What stopped the run (reading the file, the database, alProcesar); Spanish.
    QString error() const;
    // error() is a fault of the database or its connection, not of the file.
    bool fallaBase() const;
    // No problem, and no duplicate refused by a run that stores.
    bool bien() const;
    // Commits the stored sections; only after a run that went well. false + error().
    bool confirmar();

    // Called for each evaluated section while there is no problem, in file order. A non-empty
    // return stops the run with that error (an output that cannot be written).
    std::function<QString(const SeccionProcesada&)> alProcesar;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

struct Opciones {
    QString archivo;
    QString salida; // standard output when empty
    bool guardar = false;
    QString duplicados = {}; // "omitir" or "reemplazar"; empty refuses duplicates
    QString ano = {};        // --ano: application year of sections the file gives none
};

// Checks, evaluates and (with `guardar`) stores every section, and writes one output line per
// section: all of it or nothing. If any section has a problem, lists the first 200 problems to
// `errores`, stores nothing, writes no output and returns 1; so with sections already stored,
// unless `duplicados` says what to do with them. Unusual values are warned about. An output
// that cannot be written leaves the store uncommitted (returns 2), so does a database that
// stays busy. Returns the process exit status.
int evaluarCampana(const Opciones& opciones, const platform::Reloj& reloj, QTextStream& salida,
                   QTextStream& errores, const QSqlDatabase& bd);

// Why the command may not run with these options (the output is the campaign or the database,
// an unknown --duplicados); empty when it may. Checked before anything is opened.
QString comprobarRutas(const Opciones& opciones, const QString& rutaBase);

// "telpavidu plantilla ARCHIVO": writes the campaign template. Returns the exit status.
int escribirPlantillaOrden(const QString& ruta, QTextStream& salida, QTextStream& errores);

// The help's description of the campaign file and of the output.
QString ayuda();

} // namespace campana
