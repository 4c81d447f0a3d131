#pragma once

#include "plan/Exportacion.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace formatos {
class Libro;
}

namespace plan {

inline const QString kPlantillaPrograma = QStringLiteral("PostulacionComunal.xlsx");

// The scope shown in the plan window: the captions of its four labels.
struct AmbitoPrograma {
    QString region;
    QString provincia;
    QString comuna;
    QString ano; // application year, appended to the template's title
};

// Columns of one programme row, B to Q of the sheet.
inline const QStringList kColumnasPrograma{
    QStringLiteral("CalleCalz"),   QStringLiteral("IdentifCalz"), QStringLiteral("InicioTramo"),
    QStringLiteral("FinTramo"),    QStringLiteral("Presupuesto"), QStringLiteral("PolMantenc"),
    QStringLiteral("SelloJunt"),   QStringLiteral("ReemplLosas"), QStringLiteral("RepavHCV"),
    QStringLiteral("SelloSuperf"), QStringLiteral("Recapado"),    QStringLiteral("Bacheo"),
    QStringLiteral("RepavAsf"),    QStringLiteral("BNA"),         QStringLiteral("BC"),
    QStringLiteral("TIR")};

struct LecturaPrograma {
    QList<QVariantList> filas; // values of kColumnasPrograma, in the programme's order
    QString error;             // Spanish; also set when the programme has no project
    bool vacia = false;        // read, and no project is in the programme
    QString origenIndicadores; // which indicator table is in use, for the line under the title
    bool ok() const { return error.isEmpty(); }
};

// The commune's programme as stored (InclProgram true), by benefit/cost ratio highest first
// (a project without a ratio last).
// With `ano`, that application year's programme only.
LecturaPrograma leerPrograma(const QString& nombreComuna, const QSqlDatabase& bd,
                             std::optional<int> ano = {});

// Writes the title, the indicator source in A3 and the scope, one row per project from row 15 (its
// priority number in column A), ruled, the bold total line with the sum of the budgets under the
// last one followed by the template's signature block, rows as tall as their wrapped texts, the
// commune and the date of issue `emision` in the page header and footer; leaves A1 selected.
// The project rows are written while the workbook is saved: `filas` must last until then.
void llenarPrograma(formatos::Libro& libro, const AmbitoPrograma& ambito,
                    const QList<QVariantList>& filas, const QDate& emision,
                    const QString& origenIndicadores);

// The commune's programme in sheet "Hoja1" of the template, protected and saved in `carpeta` as
// "Programa comunal <comuna> <año> <fecha hora>.xlsx". A commune without projects in the
// programme gets a message and no file. `plantilla` empty: the shipped template.
ResultadoExportacion exportarPrograma(const AmbitoPrograma& ambito, const QString& carpeta,
                                      const QDateTime& momento, const QSqlDatabase& bd,
                                      const QString& plantilla = {});
// The same workbook written where the output guard allowed (a file the user chose).
ResultadoExportacion exportarPrograma(const AmbitoPrograma& ambito,
                                      const platform::SalidaPermitida& salida,
                                      const QDateTime& momento, const QSqlDatabase& bd,
                                      const QString& plantilla = {});
// The name the save dialog proposes: "Programa comunal <comuna> <año>.xlsx".
QString nombreLibroPrograma(const AmbitoPrograma& ambito);
// The same workbook saved as `archivo` (replaced whole when it exists).
ResultadoExportacion exportarProgramaComo(const AmbitoPrograma& ambito, const QString& archivo,
                                          const QDateTime& momento, const QSqlDatabase& bd,
                                          const QString& plantilla = {});

} // namespace plan
