#include "db/InsercionLotes.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

namespace db {

namespace {

QString nombres(const QStringList& columnas) {
    QStringList l;
    for (const QString& c : columnas)
        l << identificador(c);
    return l.join(QStringLiteral(", "));
}

QString insercion(const QString& tabla, const QStringList& columnas, int filas) {
    const QString fila = QLatin1Char('(') +
                         QStringList(columnas.size(), QStringLiteral("?")).join(u',') +
                         QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(identificador(tabla), nombres(columnas),
             QStringList(filas, fila).join(QStringLiteral(", ")));
}

// The server's type of a column as its driver reports it.
QString tipoServidor(const QSqlField& campo) {
    switch (campo.metaType().id()) {
    case QMetaType::Bool:
        return QStringLiteral("boolean");
    case QMetaType::Int:
        return QStringLiteral("integer");
    case QMetaType::LongLong:
        return QStringLiteral("bigint");
    case QMetaType::Double:
        return QStringLiteral("double precision");
    case QMetaType::QByteArray:
        return QStringLiteral("bytea");
    default:
        return QStringLiteral("text");
    }
}

// An element of an array's text: NULL, or the value's text quoted ("" and \ escaped), which
// the server reads as its column's type reads it.
void anexarElemento(QString& arreglo, const QVariant& v) {
    // A null text or date is bound as NULL, as the drivers bind it.
    const bool nulo = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()) ||
                      (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull()) ||
                      (v.typeId() == QMetaType::QDate && !v.toDate().isValid()) ||
                      (v.typeId() == QMetaType::QDateTime && !v.toDateTime().isValid());
    if (nulo) {
        arreglo += QStringLiteral("NULL");
        return;
    }
    arreglo += u'"';
    for (const QChar c : v.toString()) {
        if (c == u'"' || c == u'\\')
            arreglo += u'\\';
        arreglo += c;
    }
    arreglo += u'"';
}

} // namespace

int InsercionLotes::filasPorSentencia(qsizetype columnas, const QSqlDatabase& bd) {
    if (motor(bd) == Motor::PostgreSQL)
        return kFilasMaximas;
    return int(std::clamp<qsizetype>(kValoresPorSentencia / std::max<qsizetype>(columnas, 1), 1,
                                     kFilasMaximas));
}

InsercionLotes::InsercionLotes(const QSqlDatabase& bd, const QString& tabla,
                               const QStringList& columnas, int filas)
    : bd_(bd), tabla_(tabla), columnas_(columnas), servidor_(motor(bd) == Motor::PostgreSQL),
      porSentencia_(filas > 0 ? filas : filasPorSentencia(columnas.size(), bd)) {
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
    return servidor_ ? escribirArreglos(error) : escribirFilas(error);
}

bool InsercionLotes::vaciar(QString* error) {
    if (!error_.isEmpty()) {
        *error = error_;
        return false;
    }
    if (filas_ == 0)
        return true;
    return servidor_ ? escribirArreglos(error) : escribirFilas(error);
}

bool InsercionLotes::escribirFilas(QString* error) {
    if (filas_ < porSentencia_) {
        Consulta resto(bd_, insercion(tabla_, columnas_, filas_));
        return escribir(resto, valores_, error);
    }
    if (!llena_)
        llena_ = std::make_unique<Consulta>(bd_, insercion(tabla_, columnas_, porSentencia_));
    return escribir(*llena_, valores_, error);
}

bool InsercionLotes::escribirArreglos(QString* error) {
    if (!llena_) {
        // The arrays' types are the columns' own.
        Consulta tipos(bd_, QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0")
                                .arg(nombres(columnas_), identificador(tabla_)));
        if (!tipos.ejecutar()) {
            *error = error_ = tipos.error();
            return false;
        }
        const QSqlRecord registro = tipos.registro();
        QStringList arreglos;
        for (int i = 0; i < registro.count(); ++i)
            arreglos << QStringLiteral("CAST(? AS %1 ARRAY)").arg(tipoServidor(registro.field(i)));
        // One statement for any number of rows: prepared once.
        llena_ = std::make_unique<Consulta>(
            bd_, QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                     .arg(identificador(tabla_), nombres(columnas_),
                          arreglos.join(QStringLiteral(", "))));
    }
    const qsizetype n = columnas_.size();
    QVariantList arreglos;
    arreglos.reserve(n);
    for (qsizetype c = 0; c < n; ++c) {
        QString arreglo = QStringLiteral("{");
        for (int f = 0; f < filas_; ++f) {
            if (f > 0)
                arreglo += u',';
            anexarElemento(arreglo, valores_.at(f * n + c));
        }
        arreglos << arreglo + u'}';
    }
    return escribir(*llena_, arreglos, error);
}

bool InsercionLotes::escribir(Consulta& sentencia, const QVariantList& valores, QString* error) {
    if (!sentencia.ejecutar(valores)) {
        // Kept: the rows gathered are not written, so nothing after them may be either.
        *error = error_ = sentencia.error();
        return false;
    }
    valores_.clear();
    filas_ = 0;
    return true;
}

} // namespace db
