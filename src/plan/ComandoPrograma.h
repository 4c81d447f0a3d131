#pragma once

#include <QSqlDatabase>

#include <QString>
#include <QTextStream>

#include <optional>

// "telpavidu programa": a commune's programme chosen under a budget without a window.
namespace plan {

struct OpcionesPrograma {
    QString comuna;                            // commune code, five digits
    QString presupuesto;                       // UF as typed: "12.345,6" or "12345,6"
    QString metodo = QStringLiteral("optimo"); // "bc" or "optimo"
    bool guardar = false;
    QString salida; // standard output when empty
    QString ano;    // application year whose projects are chosen among; every year's when empty
};

// A budget as typed into the plan window's budget field: digits, points only between groups
// of three, at most two decimals after a comma. "1234.5" is refused rather than read as 12 345.
std::optional<double> leerPresupuesto(const QString& texto);

// Writes the chosen projects as CSV in B/C order and a summary line; with guardar, the
// commune's programme becomes exactly that set, in one transaction. Returns the exit status
// (0 done, 1 input refused, 2 cannot run).
int programaComunal(const OpcionesPrograma& opciones, QTextStream& salida, QTextStream& errores,
                    const QSqlDatabase& bd);

// The help section of the command: what is chosen, the output, a small example.
QString ayudaPrograma();

} // namespace plan
