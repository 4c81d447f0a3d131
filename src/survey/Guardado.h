#pragma once

#include "app/Module1.h"
#include "evaluation/Resultado.h"
#include "platform/Reloj.h"
#include "survey/RegistroEncuesta.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Storing evaluated road sections as projects of the case database: each one's survey row,
// indices row and result row under the project number the database assigns.
namespace survey {

struct Guardado {
    qint64 idProyecto = 0;
    QString error; // Spanish; empty when the project was stored
    bool ok() const { return error.isEmpty(); }
};

// Stores one section in one transaction: all three rows or none. AnoInform is the clock's day
// as "dd-mm-yy". Indices and indicators are stored with the precision the result panels show.
Guardado guardarProyecto(const RegistroEncuesta& registro, const evaluation::Resultado& resultado,
                         const platform::Reloj& reloj, QSqlDatabase bd = Module1::conexion());

struct SeccionEvaluada {
    RegistroEncuesta registro;
    evaluation::Resultado resultado;
};

struct GuardadoLote {
    QList<qint64> ids; // in the order given; empty on failure
    QString error;     // names the failing section (counted from 1)
    bool ok() const { return error.isEmpty(); }
};

// Stores many sections in one transaction: every one of them or none.
GuardadoLote guardarProyectos(const QList<SeccionEvaluada>& secciones, const platform::Reloj& reloj,
                              QSqlDatabase bd = Module1::conexion());

} // namespace survey
