#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace db {

// Numbers for new projects, handed out before their rows are written so that the rows can go
// in many per statement. Used inside the writing transaction, each number once: no other
// writer gets it, and the number of a deleted project is never given again.
class NumeracionProyectos {
public:
    // `previstos`: how many numbers will be asked for, when the caller knows.
    explicit NumeracionProyectos(const QSqlDatabase& bd, qsizetype previstos = 0);

    // The next number, or 0 with a Spanish reason in *error.
    qint64 siguiente(QString* error);

private:
    QSqlDatabase bd_;
    qsizetype previstos_;
    qsizetype dados_ = 0;      // from the server's sequence, to size the next block
    QList<qint64> reservados_; // taken from the server's sequence, not yet given
    qint64 ultimo_ = 0;        // the highest number given in the file, once read
};

} // namespace db
