#pragma once

#include "db/Consulta.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace db {

// Numbers for new projects, handed out before their rows are written so that the rows can go
// in many per statement. Used inside the writing transaction, each number once: no other
// writer gets it, and the number of a deleted project is never given again.
class NumeracionProyectos {
public:
    // The most numbers a server is asked for at once: when the count is unknown, at most these
    // are left over.
    static constexpr qsizetype kBloqueMaximo = 300;

    // `previstos`: how many numbers will be asked for, when the caller knows.
    explicit NumeracionProyectos(const QSqlDatabase& bd, qsizetype previstos = 0);
    ~NumeracionProyectos();
    NumeracionProyectos(const NumeracionProyectos&) = delete;
    NumeracionProyectos& operator=(const NumeracionProyectos&) = delete;

    // The next number, or 0 with a Spanish reason in *error.
    qint64 siguiente(QString* error);

private:
    QSqlDatabase bd_;
    qsizetype previstos_;
    qsizetype dados_ = 0;              // from the server's sequence, to size the next block
    QList<qint64> reservados_;         // taken from the server's sequence, not yet given
    std::unique_ptr<Consulta> bloque_; // the server's block request, prepared once
    qint64 ultimo_ = 0;                // the highest number given in the file, once read
};

} // namespace db
