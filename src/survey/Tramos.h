#pragma once

#include "evaluation/RegistroEncuesta.h"
#include "formats/LectorTabla.h"
#include "survey/Correccion.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

namespace db {
class InsercionLotes;
}

// The street network of a commune: its sections ("tramos"), each one known by its street,
// carriageway and ends compared without case, accents or repeated blanks. Every stored project
// is one inspection of one section for one application year.
namespace survey {

// The comparison key of a section within its commune (one definition, shared with the schema's
// upgrade, which links the projects stored before sections existed).
using formatos::claveTramo;

// How a section is written: street, carriageway, from, to.
struct NombreTramo {
    QString calle;
    QString calzada;
    QString desde;
    QString hasta;
    bool operator==(const NombreTramo&) const = default;
};

NombreTramo nombreTramo(const RegistroEncuesta& registro);

// Links surveys to their sections inside the transaction of the save that stores them: the
// section of the survey's commune and key, created when new; the section takes the survey's
// spelling (the latest used). Many surveys of a commune read its sections once.
class EnlaceTramos {
public:
    // `muchos`: a run of many surveys (a campaign), for which each commune's sections are read
    // whole instead of one by one.
    EnlaceTramos(const QSqlDatabase& bd, bool muchos = false);
    ~EnlaceTramos();
    EnlaceTramos(const EnlaceTramos&) = delete;
    EnlaceTramos& operator=(const EnlaceTramos&) = delete;

    // The section's number, or 0 with a Spanish reason in *error. In a run of many, a new
    // section's row is gathered and written with others (escribir(), or before a statement of
    // the rows given to antesDe()); otherwise it is written at once.
    qint64 enlazar(const QString& comuna, const NombreTramo& nombre, QString* error);
    // The rows of `referentes` refer to the sections given here: the new ones reach the
    // database before every statement of those rows.
    void antesDe(db::InsercionLotes& referentes);
    // Writes the new sections still gathered; false + a Spanish reason in *error.
    bool escribir(QString* error);
    // Sections created and sections already known that this run linked, each counted once.
    int nuevos() const;
    int conocidos() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Renames a section and every inspection of it, in one transaction. Empty on success; otherwise
// a Spanish reason (the new name is another section's of the commune: merge them instead) and
// nothing changes.
QString renombrarTramo(qint64 idTramo, const NombreTramo& nombre, const QSqlDatabase& bd);

// Merges section `absorbido` into `conservado` (same commune) in one transaction: every
// inspection of the absorbed one, with its results, ticks and executed works, becomes an
// inspection of the kept one and takes its spelling; the absorbed section is removed. Empty on
// success; otherwise a Spanish reason and nothing changes (a section another user merged or
// removed meanwhile is told so).
QString fusionarTramos(qint64 conservado, qint64 absorbido, const QSqlDatabase& bd);

// A section of the network with its last inspection (by survey date, then project number).
struct TramoRed {
    qint64 idTramo = 0;
    NombreTramo nombre;
    int inspecciones = 0;
    qint64 ultimoProyecto = 0; // 0 when the section has no inspection left
    std::optional<int> ano;    // application year of the last inspection
    QDate fecha;               // its survey date
    std::optional<double> p;   // its condition index P
    QString accion;            // its action
};

struct LecturaTramos {
    QList<TramoRed> tramos; // ordered by street, carriageway and ends as compared
    QString error;          // Spanish; empty when read
    bool ok() const { return error.isEmpty(); }
};

LecturaTramos leerTramos(const QString& comuna, const QSqlDatabase& bd);

// The section's last survey (by survey date, then project number), to prefill a new inspection
// of it: its year and day are left unset, for the new inspection's own.
ProyectoLeido ultimaInspeccion(qint64 idTramo, const QSqlDatabase& bd);

// The stored inspection (project number) of the section `nombre` of `comuna` for the year
// `ano`, the lowest number when there are more; nothing when it has none. A section has one
// inspection a year: a second one would count the section twice in that year's figures.
struct InspeccionDelAno {
    std::optional<qint64> proyecto;
    QString error; // Spanish; the lookup failed
};
InspeccionDelAno inspeccionDelAno(const QString& comuna, const NombreTramo& nombre, int ano,
                                  const QSqlDatabase& bd);

// Why `fecha` cannot be an inspection's survey day (after `hoy`, before 2000, not a date);
// empty when it can.
QString revisarFechaInspeccion(const QDate& fecha, const QDate& hoy);
// A survey day as written in a campaign file: "dd-mm-aaaa" (as a spreadsheet shows a date),
// "dd/mm/aaaa" or "aaaa-mm-dd". Invalid + *motivo (Spanish) when refused.
QDate leerFechaInspeccion(const QString& texto, const QDate& hoy, QString* motivo);

} // namespace survey
