#pragma once

#include "costs/CostosUnitarios.h"
#include "plan/Exportacion.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace formatos {
class Libro;
}

namespace plan {

inline const QString kPlantillaFicha = QStringLiteral("FichaProyecto.xlsx");

// Columns read of the project's result row and survey row, in the order DatosFicha keeps them.
inline const QStringList kColumnasResultadoFicha{
    QStringLiteral("PolMantenc"),  QStringLiteral("Presupuesto"), QStringLiteral("CostosUnitarios"),
    QStringLiteral("SelloJunt"),   QStringLiteral("ReemplLosas"), QStringLiteral("RepavHCV"),
    QStringLiteral("SelloSuperf"), QStringLiteral("Recapado"),    QStringLiteral("Bacheo"),
    QStringLiteral("RepavAsf"),    QStringLiteral("ReferidoPol"), QStringLiteral("AnoPol"),
    QStringLiteral("BNA"),         QStringLiteral("BC"),          QStringLiteral("TIR")};
inline const QStringList kColumnasTerrenoFicha{
    QStringLiteral("idOficial"),    QStringLiteral("FechaInspeccion"),
    QStringLiteral("TipoPav"),      QStringLiteral("NoLosas"),
    QStringLiteral("AnchoLosas"),   QStringLiteral("LargoLosas"),
    QStringLiteral("GrieFisu"),     QStringLiteral("ReempLosas"),
    QStringLiteral("EstadoSellos"), QStringLiteral("baches"),
    QStringLiteral("Grietas"),      QStringLiteral("Desprendim"),
    QStringLiteral("Ahuellam"),     QStringLiteral("Rugosidad"),
    QStringLiteral("VLfp"),         QStringLiteral("BUfp"),
    QStringLiteral("C2Efp"),        QStringLiteral("C+2Efp"),
    QStringLiteral("VLpp"),         QStringLiteral("BUpp"),
    QStringLiteral("C2Epp"),        QStringLiteral("C+2Epp")};

// What the project sheet shows of one project, as stored.
struct DatosFicha {
    qint64 idProyecto = 0;
    QVariantList vista;     // the InfoFichaProy row, by position (24 columns)
    QVariantList resultado; // the last ResultProcesam row, columns of kColumnasResultadoFicha
    QVariantList terreno;   // the InformacionTerreno row, columns of kColumnasTerrenoFicha
    QString nivelCostos;    // the unit-cost level the evaluation used
    QString claveCostos;    // and the key of its set
    costs::CostosGuardados costos;
    QString origenIndicadores; // which indicator table is in use, for the line under the title
};

struct LecturaFicha {
    DatosFicha datos;
    QString error;       // Spanish; empty when every row was found
    bool faltan = false; // read, and a row the sheet needs is not stored
    bool ok() const { return error.isEmpty(); }
};

// Reads project `idProyecto` from the sheet view, its result row (the last one when there are
// several), its survey row and the unit-cost set its evaluation used.
LecturaFicha leerFicha(qint64 idProyecto, const QSqlDatabase& bd);

// Writes the project into the template's sheet: the indicator source in B3, identification
// C5:C31, result row 37, survey
// rows 41 to 48, unit costs H53:H55 and M53:M56. The printed tables of the other pavement
// (the template's rows named BloqueHormigon or BloqueAsfalto) are hidden, rows grow to their
// wrapped texts, and the page header and footer get the commune and the date of issue.
void llenarFicha(formatos::Libro& libro, const DatosFicha& d, const QDate& emision);

// The project sheet of project `idProyecto`: sheet "Hoja1" of the template filled with the
// project's identification, survey record, evaluation result and the unit-cost set its
// evaluation used, then protected and saved in `carpeta` as
// "Ficha proyecto <n> <calle> <fecha hora>.xlsx". The project is found by its number, so two
// projects on the same street section are told apart. Nothing is written unless every row was
// found. `plantilla` empty: the shipped template.
ResultadoExportacion exportarFicha(qint64 idProyecto, const QString& carpeta,
                                   const QDateTime& momento, const QSqlDatabase& bd,
                                   const QString& plantilla = {});
// The same workbook written where the output guard allowed (a file the user chose).
ResultadoExportacion exportarFicha(qint64 idProyecto, const platform::SalidaPermitida& salida,
                                   const QDateTime& momento, const QSqlDatabase& bd,
                                   const QString& plantilla = {});
// The name the save dialog proposes: "Ficha proyecto <n> <calle>.xlsx".
QString nombreLibroFicha(qint64 idProyecto, const QString& calle);
// The same workbook saved as `archivo` (replaced whole when it exists).
ResultadoExportacion exportarFichaComo(qint64 idProyecto, const QString& archivo,
                                       const QDateTime& momento, const QSqlDatabase& bd,
                                       const QString& plantilla = {});

// Key of the unit-cost set of `nivel` ("NACIONAL", "REGIONAL", "PROVINCIAL", otherwise
// communal) for the commune `codigoComuna`.
QString claveCostos(const QString& nivel, const QString& codigoComuna);

} // namespace plan
