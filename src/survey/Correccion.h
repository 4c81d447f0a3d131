#pragma once

#include "evaluation/RegistroEncuesta.h"

#include <QSqlDatabase>
#include <QString>

namespace db {
class Consulta;
}

// A stored project read back for correction, and removed: its survey row, indices row and
// result row go together or not at all.
namespace survey {

// "El proyecto N° … ya no existe.": a project removed meanwhile, told apart from other failures.
QString proyectoInexistente(qint64 idProyecto);

// Inside a transaction: makes sure the project is there and, on a server, locks its survey row
// until the end, so another user's delete either waits for this one or is seen as done.
// Empty when the project is there; `inexistente` tells a project gone from other failures.
QString bloquearProyecto(qint64 idProyecto, const QSqlDatabase& bd, bool* inexistente);

struct ProyectoLeido {
    RegistroEncuesta registro;
    QString error; // Spanish; empty when the project was read
    bool ok() const { return error.isEmpty(); }
};

// The project's survey as the form holds it: stored list values matched to their entries, and
// the values the lists derive.
ProyectoLeido leerProyecto(qint64 idProyecto, const QSqlDatabase& bd);

// The survey columns of InformacionTerreno as a SELECT list, each prefixed by `alias` ("t.").
QString columnasEncuestaSql(const QString& alias = {});
// Reads a row's survey columns, selected as columnasEncuestaSql() from position `desde` on, into
// a record, as leerProyecto does.
RegistroEncuesta registroDeFila(const db::Consulta& q, int desde);

// Deletes the project's three rows in one transaction. Empty on success; otherwise a Spanish
// reason, and every row stays as it was.
QString eliminarProyecto(qint64 idProyecto, const QSqlDatabase& bd);

} // namespace survey
