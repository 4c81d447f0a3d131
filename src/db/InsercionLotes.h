#pragma once

#include "db/Consulta.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace db {

// Rows gathered and written many per INSERT, inside a transaction the caller holds: on a server
// every statement is a round trip.
class InsercionLotes {
public:
    static constexpr int kFilasPorSentencia = 100;

    InsercionLotes(const QSqlDatabase& bd, const QString& tabla, const QStringList& columnas);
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
    QVariantList valores_;
    int filas_ = 0;
    QString error_;
};

} // namespace db
