#pragma once

#include "db/Consulta.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace db {

// Rows gathered and written many per INSERT, inside a transaction the caller holds: on a server
// every statement is a round trip. The file takes about kValoresPorSentencia values per
// statement (well under its limit of 32 766), so a wide table goes in fewer rows than a narrow
// one. A server takes kFilasMaximas rows per statement as one array per column, unnested into
// rows: it reads an array's elements many times faster than as many separate values. The file's
// statements are prepared and bound through the engine's own interface, with plain positional
// parameters: Qt names every one, which makes a statement of thousands cost the square of their
// number to prepare and each value a name to build, many times what storing it costs.
class InsercionLotes {
public:
    static constexpr int kValoresPorSentencia = 10000;
    static constexpr int kFilasMaximas = 1000;
    // Rows per statement for a table of `columnas` columns on `bd`'s engine.
    static int filasPorSentencia(qsizetype columnas, const QSqlDatabase& bd);

    // `filas`: rows per statement, when rows of several tables must reach the database together
    // (a table's rows before the rows that refer to them); by default filasPorSentencia().
    InsercionLotes(const QSqlDatabase& bd, const QString& tabla, const QStringList& columnas,
                   int filas = 0);
    ~InsercionLotes();
    InsercionLotes(const InsercionLotes&) = delete;
    InsercionLotes& operator=(const InsercionLotes&) = delete;

    // Adds a row, one value per column; writes the gathered rows once they fill a statement.
    // False + a Spanish reason in *error when a write failed, then and on every later call.
    bool agregar(const QVariantList& fila, QString* error);
    // Writes the rows still gathered; nothing reaches the database before this or a full batch.
    bool vaciar(QString* error);
    // Rows of `referidas` are referred to by this table's: they are written before every
    // statement of this one, so a referring row never reaches the database first, whatever the
    // two tables' numbers of rows.
    void despuesDe(InsercionLotes& referidas);

private:
    bool escribirLote(QString* error);
    bool escribirFilas(QString* error);
    bool escribirArchivo(QString* error);
    bool escribirArreglos(QString* error);
    bool escribir(Consulta& sentencia, const QVariantList& valores, QString* error);

    QSqlDatabase bd_;
    QString tabla_;
    QStringList columnas_;
    bool servidor_;
    std::unique_ptr<Consulta> llena_; // prepared at the first write that needs it
    struct Archivo;
    std::unique_ptr<Archivo> archivo_; // the file's engine, when the driver gives its handle
    QStringList tipos_;                // a server's column types, read at the first write
    int porSentencia_;
    InsercionLotes* referidas_ = nullptr;
    QVariantList valores_;
    int filas_ = 0;
    QString error_;
};

} // namespace db
