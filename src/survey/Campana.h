#pragma once

#include "evaluation/RegistroEncuesta.h"
#include "platform/Reloj.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTextStream>

// A survey campaign, evaluated and optionally stored without a window ("telpavidu evaluar").
// Its file is semicolon-separated text as Spanish-locale spreadsheets write it, one header line
// with the InformacionTerreno column names, one road section per line.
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

// Reads and checks every line as the survey form would accept it: list entries, one decimal in
// decimal fields, whole numbers in integer fields, the fields that cannot be zero, a commune of
// `bd`. Free texts are stored as the form leaves them (apostrophe as double quote, upper case).
// The columns are those of evaluation::columnasEncuesta(), in any order.
Lectura leer(const QByteArray& contenido, const QSqlDatabase& bd);

// Splits one line into fields (double quotes optional, "" inside quotes is one quote).
QStringList dividirLinea(const QString& linea);

// Joins fields into one line, quoting those that need it.
QString unirLinea(const QStringList& campos);

struct Opciones {
    QString archivo;
    QString salida; // standard output when empty
    bool guardar = false;
};

// Checks every line first; if any fails, prints each problem to `errores`, stores nothing and
// returns 1. Otherwise evaluates each section, stores them all in one transaction when asked,
// and writes one output line per section. Returns the process exit status (2: a file could not
// be read or written).
int evaluarCampana(const Opciones& opciones, const platform::Reloj& reloj, QTextStream& salida,
                   QTextStream& errores, const QSqlDatabase& bd);

// The help's description of the campaign file and of the output.
QString ayuda();

} // namespace campana
