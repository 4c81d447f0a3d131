#include "plan/Vigencias.h"

#include "scope/Territorio.h"
#include "survey/Reevaluacion.h"

namespace plan {

QHash<qint64, QString> textosVigencia(const QString& nombreComuna, const QSqlDatabase& bd) {
    QHash<qint64, QString> textos;
    const QString codigo = scope::codigoComuna(nombreComuna, bd);
    if (codigo.isEmpty())
        return textos;
    const survey::Vigencias v = survey::leerVigencias(codigo, bd);
    for (auto it = v.proyectos.cbegin(); it != v.proyectos.cend(); ++it)
        textos.insert(it.key(), survey::textoVigencia(it.value()));
    return textos;
}

} // namespace plan
