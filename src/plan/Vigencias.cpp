/*
 * Looks up the commune's code by its name and returns the project map read for that code; when no
 * code is found, an empty map is returned without reading anything.
 */
#include "plan/Vigencias.h"

#include "scope/Territorio.h"

namespace plan {

QHash<qint64, survey::Vigencia> vigencias(const QString& nombreComuna, const QSqlDatabase& bd,
                                          std::optional<int> ano) {
    const QString codigo = scope::codigoComuna(nombreComuna, bd);
    if (codigo.isEmpty())
        return {};
    return survey::leerVigencias(codigo, bd, ano).proyectos;
}

} // namespace plan
