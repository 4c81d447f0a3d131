#pragma once

#include "db/Consulta.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace db {

// Numbers for new rows of a table whose number column counts up by itself (AUTOINCREMENT in
// the file, a serial column on a server), handed out before the rows are written so that the
// rows can go in many per statement. Used inside the writing transaction, each number once: no
// other writer gets it, and the number of a deleted row is never given again.
class Numeracion {
public:
    // The most numbers a server is asked for at once: when the count is unknown, at most these
    // are left over.
    static constexpr qsizetype kBloqueMaximo = 300;

    // `tabla`, `columna`: plain identifiers of the schema, never a user's text. `previstos`: how
    // many numbers will be asked for, when the caller knows.
    Numeracion(const QSqlDatabase& bd, const QString& tabla, const QString& columna,
               qsizetype previstos = 0);
    ~Numeracion();
    Numeracion(const Numeracion&) = delete;
    Numeracion& operator=(const Numeracion&) = delete;

    // The next number, or 0 with a Spanish reason in *error.
    qint64 siguiente(QString* error);

private:
    QSqlDatabase bd_;
    QString tabla_;
    QString columna_;
    qsizetype previstos_;
    qsizetype dados_ = 0;              // from the server's sequence, to size the next block
    QList<qint64> reservados_;         // taken from the server's sequence, not yet given
    std::unique_ptr<Consulta> bloque_; // the server's block request, prepared once
    qint64 ultimo_ = 0;                // the highest number given in the file, once read
};

// Numbers for new projects (InformacionTerreno.idProyecto).
class NumeracionProyectos : public Numeracion {
public:
    explicit NumeracionProyectos(const QSqlDatabase& bd, qsizetype previstos = 0)
        : Numeracion(bd, QStringLiteral("InformacionTerreno"), QStringLiteral("idProyecto"),
                     previstos) {}
};

} // namespace db
