#pragma once

#include "db/Consulta.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace db {

// Rows gathered and written many per INSERT, inside a transaction the caller holds: on a server
// every statement is a round trip. A statement carries about kValoresPorSentencia values (well
// under the file engine's limit of 32 766), so a wide table goes in fewer rows per statement
// than a narrow one.
class InsercionLotes {
public:
    static constexpr int kValoresPorSentencia = 10000;
    static constexpr int kFilasMaximas = 1000;
    // Rows per statement for a table of `columnas` columns.
    static int filasPorSentencia(qsizetype columnas);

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

private:
    bool escribir(Consulta& sentencia, QString* error);

    QSqlDatabase bd_;
    QString tabla_;
    QStringList columnas_;
    std::unique_ptr<Consulta> llena_; // prepared at the first full batch
    int porSentencia_;
    QVariantList valores_;
    int filas_ = 0;
    QString error_;
};

} // namespace db
