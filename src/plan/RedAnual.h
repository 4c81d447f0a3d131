#pragma once

#include "plan/PlanInversion.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace formatos {
class LibroXlsx;
}
namespace platform {
class SalidaPermitida;
}

// The street network over the years: a section's inspections one after another, and the
// network's condition per application year, computed from plain rows so that a hand-worked
// network checks the figures without a database.
namespace plan::red {

// Condition classes of P, the bands the evaluation's typical cases use.
constexpr int kClases = 5;
// 0 "Muy malo" (below 1,5) ... 4 "Muy bueno" (3,0 and above).
int claseDeP(double p);
QString nombreClase(int clase);
QString rangoClase(int clase); // "1,5 a 2,0"

// One inspection (a stored project) with what the history and the report show of it.
struct Inspeccion {
    qint64 idProyecto = 0;
    qint64 idTramo = 0;
    QString calle, calzada, desde, hasta;
    int ano = 0; // application year
    QDate fecha; // survey date
    QString pavimento;
    double largo = 0; // m
    double ancho = 0; // m
    std::optional<double> indiceGr, c1, c2, c3, p;
    QString accion;                    // empty when the project has no chosen result
    std::optional<double> presupuesto; // UF
    bool programado = false;
    std::optional<int> anoEjecucion;
    std::optional<double> costoReal; // UF
    double area() const { return largo * ancho; }
};

// Every inspection of one section, by survey date then project number.
Lectura<Inspeccion> leerHistorial(qint64 idTramo, const QSqlDatabase& bd);
// Every inspection of the commune (code `idOficial`), by section, date and project number.
Lectura<Inspeccion> leerInspecciones(const QString& idOficial, const QSqlDatabase& bd);
// The same with only what `calcular` reads (no street, carriageway, ends, IGr, C1 to C3), in no
// particular order: what the report reads.
Lectura<Inspeccion> leerParaRed(const QString& idOficial, const QSqlDatabase& bd);
// The section an inspection belongs to; 0 when it has none or cannot be read.
qint64 tramoDeProyecto(qint64 idProyecto, const QSqlDatabase& bd);

// A part of the network: how many sections, how long and how large.
struct Parte {
    QString nombre;
    int tramos = 0;
    double largo = 0;         // m
    double area = 0;          // m²
    double participacion = 0; // share of the year's network length, 0 to 1
};

// The network of one application year: each section as its latest inspection up to that year
// left it (a section not inspected since keeps its last known state).
struct EstadoAno {
    int ano = 0;
    Parte total;
    QList<Parte> porPavimento;
    std::array<Parte, kClases> porClase; // by condition class of P
    Parte sinP;                          // sections whose inspection has no P
    QList<Parte> porAccion;              // by the action of the inspection's chosen result
    // Among the sections inspected for this year: budgets ticked in the programme, and budgets
    // needed but not programmed (backlog).
    int programados = 0;
    double programadoUF = 0;
    int pendientes = 0;
    double pendienteUF = 0;
    // Works recorded as done in this year, and the actual cost of those that gave it.
    int ejecutadas = 0;
    double costoRealUF = 0;
};

struct EstadoRed {
    QList<EstadoAno> anos; // every application year with inspections, oldest first
    const EstadoAno* ano(int a) const;
};

// The figures per year from the commune's inspections, in any order.
EstadoRed calcular(QList<Inspeccion> inspecciones);

// The report as CSV lines (";", decimal comma, no grouping): Ano;Grupo;Nombre;Tramos;Largo;
// Area;Participacion, one line per part of each year (only year `soloAno` when not 0).
QString textoCsvRed(const EstadoRed& e, int soloAno = 0);
// Every inspection with its section, one CSV line each after a heading.
QString textoCsvInspecciones(const QList<Inspeccion>& inspecciones);

// The report's workbook: sheet "Estado de la red" (the chosen year's parts) and "Por año" (the
// years side by side). `ano` 0: the latest year.
void llenarLibroRed(formatos::LibroXlsx& libro, const EstadoRed& e, const QString& comuna, int ano,
                    const QDate& emision);
// One section's history (or a commune's inspections) as a workbook of one sheet.
void llenarLibroInspecciones(formatos::LibroXlsx& libro, const QList<Inspeccion>& inspecciones,
                             const QString& titulo);

// Whether `ruta` names a workbook (.xlsx) rather than a CSV text.
bool esLibro(const QString& ruta);
// Writes where the guard allowed, by the file's extension: a workbook filled by `libro` for
// .xlsx, else the text `csv()`. Spanish error, else empty.
QString escribirCsvOLibro(const platform::SalidaPermitida& salida,
                          const std::function<QString()>& csv,
                          const std::function<void(formatos::LibroXlsx&)>& libro);

} // namespace plan::red
