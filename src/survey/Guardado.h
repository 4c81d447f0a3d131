#pragma once

#include "evaluation/RegistroEncuesta.h"
#include "evaluation/Resultado.h"
#include "platform/Reloj.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

// Storing evaluated road sections as projects of the case database: each one's survey row,
// indices row and result row under the project number the database assigns.
namespace survey {

// The quantity columns of ResultProcesam, in table order.
inline const QStringList kColumnasCantidades{
    QStringLiteral("SelloJunt"),   QStringLiteral("ReemplLosas"), QStringLiteral("RepavHCV"),
    QStringLiteral("SelloSuperf"), QStringLiteral("Recapado"),    QStringLiteral("Bacheo"),
    QStringLiteral("RepavAsf")};

// An evaluation result as the save stores it: indices and indicators with the precision the
// result panels show, the quantity columns the suggested action writes, the budget rounded.
struct ValoresGuardados {
    double indiceGr = 0;
    double c1 = 0;
    double c2 = 0;
    std::optional<double> c3;
    double p = 0;
    double tmda = 0;
    double vp = 0;
    double bna = 0;
    double bc = 0;
    std::optional<double> tir;
    QList<std::pair<QString, double>> cantidades; // written columns only; the rest keep 0
    float presupuesto = 0;
    QString error; // Spanish; set when a value cannot be stored
    // A quantity column's stored value (0, the default, when the action does not write it).
    double cantidad(const QString& columna) const;
};

ValoresGuardados valoresGuardados(const evaluation::Resultado& resultado);

struct Guardado {
    qint64 idProyecto = 0;
    QString error; // Spanish; empty when the project was stored
    bool ok() const { return error.isEmpty(); }
};

// Stores one section in one transaction: all three rows or none, linked to its network section
// (created when new). AnoInform is the clock's day as "dd-mm-yy"; the inspection's year and
// day are the record's, or that day's when unset. Indices and indicators are stored with the
// precision the result panels show.
Guardado guardarProyecto(const RegistroEncuesta& registro, const evaluation::Resultado& resultado,
                         const platform::Reloj& reloj, const QSqlDatabase& bd);

// Stores sections inside a transaction the caller holds, many rows per statement: a campaign
// of any length goes in without being held in memory. terminar() writes the last rows and must
// succeed before the commit.
class EscritorProyectos {
public:
    EscritorProyectos(const QSqlDatabase& bd, const platform::Reloj& reloj);
    ~EscritorProyectos();
    EscritorProyectos(const EscritorProyectos&) = delete;
    EscritorProyectos& operator=(const EscritorProyectos&) = delete;

    bool preparar(QString* error);
    // The new project number, or 0 with a Spanish reason in *error. `valores` are the
    // result's valoresGuardados(), which the caller has already computed.
    // A failure may come from rows gathered earlier: the whole transaction is lost then.
    qint64 escribir(const RegistroEncuesta& registro, const evaluation::Resultado& resultado,
                    const ValoresGuardados& valores, QString* error);
    // Puts the section in place of the stored project `idProyecto` (there, as the caller
    // checked), keeping its number; `enPrograma` is its programme tick.
    bool reemplazar(qint64 idProyecto, const RegistroEncuesta& registro,
                    const evaluation::Resultado& resultado, bool enPrograma, QString* error);
    // Gathers a new evaluation of the stored project `idProyecto`, whose indices and result rows
    // the caller has deleted in this transaction; its survey row stays.
    bool reescribirEvaluacion(qint64 idProyecto, const evaluation::Resultado& resultado,
                              const ValoresGuardados& valores, bool enPrograma, QString* error);
    bool terminar(QString* error);
    // Network sections the run created, and those already known it linked, each counted once.
    int tramosNuevos() const;
    int tramosConocidos() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Puts the section in place of the stored project `idProyecto`, in one transaction: its survey,
// indices and result rows are replaced, its number and its programme tick kept. On any failure
// (the project removed meanwhile is told apart) every row stays as it was.
Guardado reemplazarProyecto(qint64 idProyecto, const RegistroEncuesta& registro,
                            const evaluation::Resultado& resultado, const platform::Reloj& reloj,
                            const QSqlDatabase& bd);

struct SeccionEvaluada {
    RegistroEncuesta registro;
    evaluation::Resultado resultado;
};

struct GuardadoLote {
    QList<qint64> ids; // in the order given; empty on failure
    QString error;     // names the failing section (counted from 1)
    bool ok() const { return error.isEmpty(); }
};

// Stores many sections in one transaction: every one of them or none.
GuardadoLote guardarProyectos(const QList<SeccionEvaluada>& secciones, const platform::Reloj& reloj,
                              const QSqlDatabase& bd);

} // namespace survey
