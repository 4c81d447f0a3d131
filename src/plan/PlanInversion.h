#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Reading a commune's projects and storing its programme. The commune is found by its name,
// always bound as a parameter, so a name with an apostrophe works like any other.
namespace plan {

// One project of the "Ficha de Proyectos" list.
struct FilaFicha {
    qint64 idProyecto = 0;
    QString calle;
    QString calzada;
    QString desde;
    QString hasta;
    QString pavimento; // TipoPav
    QString accion;    // the action of its chosen result
    std::optional<double> presupuesto;
    std::optional<double> bc;
    QDate fecha;                     // the survey's date; invalid when it cannot be read
    std::optional<int> anoEjecucion; // the year the work was done, when marked executed
    std::optional<double> costoReal; // its actual cost in UF, when given
};

// The survey date as stored ("dd-mm-yy", the years of this century; or "dd-mm-yyyy").
QDate fechaEncuesta(const QString& texto);

// One project of the "Programa Comunal" list.
struct FilaPrograma {
    qint64 idProyecto = 0;
    QString calle;
    QString calzada;
    QString desde;
    QString hasta;
    std::optional<double> presupuesto;
    QString politica;
    std::optional<double> bc;
    bool incluido = false;
};

template <typename Fila> struct Lectura {
    QList<Fila> filas;
    QString error; // Spanish; empty when the rows were read
    bool ok() const { return error.isEmpty(); }
};

// The readings below take the commune's projects of application year `ano` when given (each
// project is one inspection of a section for one year), else every one.

// The commune's projects by project number, with their chosen result (no action nor budget
// when it is missing).
Lectura<FilaFicha> leerProyectosFicha(const QString& nombreComuna, const QSqlDatabase& bd,
                                      std::optional<int> ano = {});

// The commune's projects by benefit/cost ratio, highest first; a project without a ratio last.
Lectura<FilaPrograma> leerProgramaComunal(const QString& nombreComuna, const QSqlDatabase& bd,
                                          std::optional<int> ano = {});

// Both lists of the commune from one reading, for when both are refilled: the same rows, in
// the same orders, as the two readings above.
struct ListasComuna {
    Lectura<FilaFicha> ficha;
    Lectura<FilaPrograma> programa;
};
ListasComuna leerListas(const QString& nombreComuna, const QSqlDatabase& bd,
                        std::optional<int> ano = {});

struct Marca {
    qint64 idProyecto = 0;
    bool incluido = false;
    bool operator==(const Marca&) const = default;
};

// Writes each listed project's inclusion into its chosen result row, all in one transaction:
// either every mark is stored or none is. Returns a Spanish message on failure, else empty.
QString guardarProgramacion(const QList<Marca>& marcas, const QSqlDatabase& bd);

// The budget typed for a commune's programme of one application year.
struct PresupuestoPrograma {
    int ano = 0;
    double uf = 0; // 0 or less: no budget
};

// The budget stored with the commune's programme of `ano`; none when none is stored.
// *error (Spanish) is set when it could not be read.
std::optional<double> leerPresupuestoPrograma(const QString& nombreComuna, int ano,
                                              const QSqlDatabase& bd, QString* error);

struct GuardadoProgramacion {
    QString error;           // Spanish; empty when the changes were stored
    bool modificada = false; // the commune's stored ticks were no longer those shown
};

// Stores only the ticks that differ from `mostradas` (the commune's ticks as they were read), so
// two users of one commune each keep their own changes (the later one wins on a project both
// changed). The commune's rows are locked while its stored ticks are compared with `mostradas`.
// `presupuesto`, when given, is stored with the ticks (replacing the one of its year), in the
// same transaction. With `ano`, the programme is that year's: `mostradas` are its projects.
GuardadoProgramacion
guardarCambiosProgramacion(const QString& nombreComuna, const QList<Marca>& mostradas,
                           const QList<Marca>& marcas, const QSqlDatabase& bd,
                           const std::optional<PresupuestoPrograma>& presupuesto = {},
                           std::optional<int> ano = {});

// " AND idProyecto IN (…)" keeping the programme rows of application year `ano`, whose value
// is bound after the statement's own; empty for every year.
QString filtroAnoPrograma(const std::optional<int>& ano);

// The marked-project line: "Calle  (Calzada: X)  Desde: A Hasta: B".
QString textoProyectoMarcado(const QString& calle, const QString& calzada, const QString& desde,
                             const QString& hasta);

} // namespace plan
