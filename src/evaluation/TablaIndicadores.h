#pragma once

#include "platform/Reloj.h"
#include "platform/Salidas.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

// The indicator table IndicesModificados as a whole: where the one in use came from, its
// replacement by an official table read from a spreadsheet or a text file, and its export.
namespace evaluation {

// The source of the indicator table in use (table OrigenIndicadores).
struct OrigenIndicadores {
    bool ilustrativa = true; // the built-in seed, or a table with exactly its rows
    QString archivo;         // file name of an imported table, without its folder
    QString sha256;          // of that file, in hexadecimal
    int filas = 0;
    QDateTime importada;
    QString fuente; // where an official table comes from, as the user gave it
};

// false + *error when it cannot be read.
bool leerOrigenIndicadores(const QSqlDatabase& bd, OrigenIndicadores* origen, QString* error);

// "Indicadores: Resolución Exenta N° 12 de 2026 (importada el 12-12-2026, archivo …)" or
// "Indicadores ilustrativos: no usar en una postulación real".
QString textoOrigen(const OrigenIndicadores& origen);
// The same, read from `bd`; a sentence saying so when it cannot be read.
QString textoOrigenIndicadores(const QSqlDatabase& bd);

// Every typical-case key the evaluation can build, concrete ones first.
const QStringList& clavesCasoTipico();
// The three policy names, as stored.
const QStringList& politicas();

// The columns of the table, in their stored order; the first five must be in a file.
const QStringList& columnasIndicadores();

struct FilaIndicadores {
    QString nomPolitica;
    QString idCasoTipico;
    QString identicoCT;
    QString anoPolitica;
    double bna = 0;
    double bc = 0;
    std::optional<double> tir, mejBna, mejBc, mejTir;
};

// Rows a table may have: the full table has 468 (156 keys by 3 policies); the bound keeps a
// hostile file from filling memory with rows that are each sound.
constexpr qint64 kMaximoFilasIndicadores = 100'000;

struct LecturaIndicadores {
    QList<FilaIndicadores> filas;
    // "línea 4, columna BNA: …" (a workbook says "fila"), or a key missing from the table, in
    // the order found: the first 200, then "y N problemas más" when there were more.
    QStringList problemas;
    qint64 totalProblemas = 0;
    QString error;  // Spanish; the file could not be read at all
    QString sha256; // of the file as read
    // Its rows are exactly those of the illustrative table the program ships.
    bool ilustrativa = false;
    bool ok() const { return error.isEmpty() && problemas.isEmpty(); }
};

// Reads a .xlsx workbook or delimited text with the columns by name, and checks all of it:
// every key of clavesCasoTipico() has a row for each policy, idCasoTipico is such a key followed
// by a policy reference, BNA and BC are numbers, TIR a number or empty, no (idCasoTipico,
// NomPolitica) twice. Numbers are written with a decimal comma. It only reads: a file is checked
// without a database. A table of more than kMaximoFilasIndicadores rows is refused whole.
LecturaIndicadores leerTablaIndicadores(const QString& ruta);

struct ImportacionIndicadores {
    QStringList problemas; // the file was refused for these (as listed above); nothing changed
    qint64 totalProblemas = 0;
    QString rechazo;  // Spanish; the source was missing or unusable; nothing changed
    QString error;    // it could not be done; nothing changed
    QString respaldo; // the automatic backup taken before the replacement
    int filas = 0;
    bool ilustrativa = false; // the table imported is the illustrative one
    bool ok() const { return error.isEmpty() && problemas.isEmpty() && rechazo.isEmpty(); }
};

// Why `fuente` cannot name where a table comes from; empty when it can.
QString rechazoFuente(const QString& fuente);

// Checks the file; if it passes, takes an automatic backup and replaces the table and its
// recorded source in one transaction. A table that is not the illustrative one needs its
// `fuente` ("Resolución Exenta N° 12 de 2026"); the illustrative one records none.
ImportacionIndicadores importarIndicadores(const QString& ruta, const QString& fuente,
                                           const QDateTime& momento, const QSqlDatabase& bd);
// The same for a file already read by leerTablaIndicadores.
ImportacionIndicadores importarIndicadores(LecturaIndicadores lectura, const QString& ruta,
                                           const QString& fuente, const QDateTime& momento,
                                           const QSqlDatabase& bd);

// Writes the table in use: a workbook when `ruta` ends in .xlsx, else text separated by ';'
// with decimal commas, as a Spanish spreadsheet saves it. Written aside and renamed.
bool exportarIndicadores(const platform::SalidaPermitida& salida, const QSqlDatabase& bd,
                         QString* error);

// "telpavidu indicadores importar|exportar ARCHIVO [--fuente TEXTO]"; returns the exit status.
int ordenIndicadores(const QString& accion, const QString& archivo, const QString& fuente,
                     const platform::Reloj& reloj, QTextStream& salida, QTextStream& errores,
                     const QSqlDatabase& bd);

} // namespace evaluation
