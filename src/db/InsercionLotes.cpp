#include "db/InsercionLotes.h"

#include <algorithm>

namespace db {

namespace {

QString insercion(const QString& tabla, const QStringList& columnas, int filas) {
    QStringList nombres;
    for (const QString& c : columnas)
        nombres << identificador(c);
    const QString fila = QLatin1Char('(') +
                         QStringList(columnas.size(), QStringLiteral("?")).join(u',') +
                         QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(identificador(tabla), nombres.join(QStringLiteral(", ")),
             QStringList(filas, fila).join(QStringLiteral(", ")));
}

} // namespace

int InsercionLotes::filasPorSentencia(qsizetype columnas) {
    return int(std::clamp<qsizetype>(kValoresPorSentencia / std::max<qsizetype>(columnas, 1), 1,
                                     kFilasMaximas));
}

InsercionLotes::InsercionLotes(const QSqlDatabase& bd, const QString& tabla,
                               const QStringList& columnas, int filas)
    : bd_(bd), tabla_(tabla), columnas_(columnas),
      porSentencia_(filas > 0 ? filas : filasPorSentencia(columnas.size())) {
    valores_.reserve(columnas.size() * porSentencia_);
}

InsercionLotes::~InsercionLotes() = default;

bool InsercionLotes::agregar(const QVariantList& fila, QString* error) {
    Q_ASSERT(fila.size() == columnas_.size());
    if (!error_.isEmpty()) {
        *error = error_;
        return false;
    }
    valores_ += fila;
    if (++filas_ < porSentencia_)
        return true;
    if (!llena_)
        llena_ = std::make_unique<Consulta>(bd_, insercion(tabla_, columnas_, porSentencia_));
    return escribir(*llena_, error);
}

bool InsercionLotes::vaciar(QString* error) {
    if (!error_.isEmpty()) {
        *error = error_;
        return false;
    }
    if (filas_ == 0)
        return true;
    Consulta resto(bd_, insercion(tabla_, columnas_, filas_));
    return escribir(resto, error);
}

bool InsercionLotes::escribir(Consulta& sentencia, QString* error) {
    if (!sentencia.ejecutar(valores_)) {
        // Kept: the rows gathered are not written, so nothing after them may be either.
        *error = error_ = sentencia.error();
        return false;
    }
    valores_.clear();
    filas_ = 0;
    return true;
}

} // namespace db
