#pragma once

#include "survey/RegistroEncuesta.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A survey campaign file: semicolon-separated text as Spanish-locale spreadsheets write it,
// one header line with the InformacionTerreno column names, one road section per line.
namespace campana {

struct Problema {
    int linea = 0;
    QString columna;
    QString motivo;
    // "línea N, columna X: motivo"
    QString texto() const;
};

struct Seccion {
    int linea = 0; // line of the file, counted from 1 (the header is line 1)
    RegistroEncuesta registro;
};

struct Lectura {
    QList<Seccion> secciones;
    QList<Problema> problemas;
};

// The columns a campaign file must have, in the order of InformacionTerreno.
const QStringList& columnas();

// Reads and checks every line as the survey form would accept it: list entries, one decimal in
// decimal fields, whole numbers in integer fields, the fields that cannot be zero, an existing
// commune. Free texts are stored as the form leaves them (apostrophe as double quote, upper case).
Lectura leer(const QByteArray& contenido);

// Splits one line into fields (double quotes optional, "" inside quotes is one quote).
QStringList dividirLinea(const QString& linea);

// Joins fields into one line, quoting those that need it.
QString unirLinea(const QStringList& campos);

} // namespace campana
