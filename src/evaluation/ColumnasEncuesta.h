#pragma once

#include "evaluation/RegistroEncuesta.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The survey columns of InformacionTerreno and the record field behind each: what a campaign
// file must hold, what its template shows, what the save stores, what the help lists and what the
// survey form reads and fills all come from this one table.
namespace evaluation {

enum class TipoColumna {
    Comuna,  // code of a commune of the database
    Texto,   // free text, left as the form leaves it (upper case)
    Decimal, // at most one decimal
    Entero,  // whole number
    Lista,   // one of the entries of `lista`, matched without regard to case
};

// A record field as a column's accessor gives it and takes it: its text (the list entry of a Lista
// column) and its number (Decimal, Entero and numeric list columns).
struct ValorCampo {
    QString texto;
    double numero = 0;
};

// How a column reaches its record field.
struct AccesoCampo {
    // The value the save stores in the column.
    QVariant (*guardado)(const RegistroEncuesta& r) = nullptr;
    // Fills the field from a checked cell: its text (the list entry for a Lista column) and its
    // number (for Decimal, Entero and numeric list columns).
    void (*asignar)(RegistroEncuesta& r, const QString& texto, double numero) = nullptr;
    // The field as asignar takes it, so that giving it back leaves the record as it was: the form
    // is filled from it (rutting, say, keeps its entry on concrete, where the save stores "--").
    ValorCampo (*valor)(const RegistroEncuesta& r) = nullptr;
};

struct ColumnaEncuesta {
    QString nombre; // as in InformacionTerreno, e.g. "C+2Efp"
    QString titulo; // the form's caption, unique among the columns
    TipoColumna tipo;
    const QStringList* lista = nullptr; // entries of a Lista column
    bool noCero = false;                // 0 is refused
    int largoMaximo = 0;                // texts
    bool obligatoria = false;
    QString ejemplo; // a value for the campaign template's example row
    AccesoCampo acceso;
    // The objectName of the survey form's control the column is read from and written to: a line
    // for texts and numbers, a pick list or a group of option buttons (a QButtonGroup, its buttons
    // in list order) for a Lista. Only a name: the form finds the control and knows its kind.
    // Empty for the commune, which the form takes from its territorial scope.
    QString control;
};

// The 31 survey columns in table order. AnoInform, the date of the save, is not among them.
const QList<ColumnaEncuesta>& columnasEncuesta();

// Their names, in the same order.
QStringList nombresColumnasEncuesta();

// The campaign's optional columns beside them: the inspection's application year
// (AnoPostulacion) and survey day (FechaInspeccion). Their cells are read by the campaign,
// which knows the day; they have no accessors.
const QList<ColumnaEncuesta>& columnasInspeccion();

} // namespace evaluation
