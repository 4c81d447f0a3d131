#include "db/InsercionLotes.h"

#include "db/Causas.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>

#include <sqlite3.h>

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

// A null text or date is bound as NULL, as the drivers bind it.
bool esNulo(const QVariant& v) {
    const int tipo = v.typeId();
    return v.isNull() ||
           (tipo == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull()) ||
           (tipo == QMetaType::QByteArray &&
            static_cast<const QByteArray*>(v.constData())->isNull()) ||
           (tipo == QMetaType::QDate && !v.toDate().isValid()) ||
           (tipo == QMetaType::QTime && !v.toTime().isValid()) ||
           (tipo == QMetaType::QDateTime && !v.toDateTime().isValid());
}

// An element of an array's text: NULL, or the value's text quoted ("" and \ escaped), which
// the server reads as its column's type reads it.
void anexarElemento(QString& arreglo, const QVariant& v) {
    if (esNulo(v)) {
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

// The file's connection as the engine knows it; null when the driver is not the engine's.
sqlite3* conexionArchivo(const QSqlDatabase& bd) {
    const QVariant h = bd.driver() ? bd.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// What the driver would report for a failure of `codigo`, so its cause is told the same way.
QString errorArchivo(sqlite3* conexion, const char* paso, int codigo) {
    return explicar(QSqlError(QLatin1String(paso),
                              QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(conexion))),
                              QSqlError::StatementError, QString::number(codigo)));
}

// A value's text in UTF-8, the file's own encoding, appended to `textos`: the engine then takes
// it without converting or copying it. Most texts are plain ASCII, copied as they are.
void anexarUtf8(QByteArray& textos, QStringView t) {
    const qsizetype inicio = textos.size();
    textos.resize(inicio + t.size());
    char* p = textos.data() + inicio;
    for (const QChar c : t) {
        if (c.unicode() >= 0x80) {
            textos.resize(inicio);
            textos += t.toUtf8();
            return;
        }
        *p++ = char(c.unicode());
    }
}

// Whether the value is bound as a text: appended then to `textos`. A value is bound as the Qt
// driver binds it (a date, a float or another type as its text), so what is stored does not
// depend on the path it took.
bool comoTexto(const QVariant& v, QByteArray& textos) {
    switch (v.typeId()) {
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return false;
    case QMetaType::QString:
        anexarUtf8(textos, *static_cast<const QString*>(v.constData()));
        return true;
    case QMetaType::QDateTime:
        anexarUtf8(textos, v.toDateTime().toString(Qt::ISODateWithMs));
        return true;
    case QMetaType::QTime:
        anexarUtf8(textos, v.toTime().toString(u"hh:mm:ss.zzz"));
        return true;
    default:
        anexarUtf8(textos, v.toString());
        return true;
    }
}

// A value that is not a text. A blob is not copied: it lives until the step.
int enlazarValor(sqlite3_stmt* s, int i, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto* b = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(s, i, b->constData(), int(b->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(s, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(s, i, v.toDouble());
    default: // UInt, LongLong
        return sqlite3_bind_int64(s, i, v.toLongLong());
    }
}

} // namespace

// The prepared INSERTs of the file, kept for the batches of a run.
struct InsercionLotes::Archivo {
    sqlite3* conexion = nullptr;
    sqlite3_stmt* llena = nullptr;
    // One row, for the rows short of a full statement: a statement of each odd size would be
    // prepared anew, and preparing one of thousands of values costs more than storing them.
    sqlite3_stmt* una = nullptr;
    QByteArray textos; // the texts of the statement being bound, one after another
    // Where each value's text ends in `textos`; kNoTexto, kNulo: a value bound otherwise.
    QList<qsizetype> finTextos;
    static constexpr qsizetype kNoTexto = -1;
    static constexpr qsizetype kNulo = -2;

    ~Archivo() {
        sqlite3_finalize(llena);
        sqlite3_finalize(una);
    }

    bool preparar(const QString& sql, sqlite3_stmt** sentencia, QString* error) const {
        const QByteArray texto = sql.toUtf8();
        const int r =
            sqlite3_prepare_v2(conexion, texto.constData(), int(texto.size()), sentencia, nullptr);
        if (r == SQLITE_OK)
            return true;
        *error = errorArchivo(conexion, "Unable to execute statement", r);
        return false;
    }

    // Binds the `n` values from `valores` in order and runs the statement once; it is left
    // reset for the next batch. Every parameter is bound again before each run, so the values
    // bound last need no clearing.
    bool ejecutar(sqlite3_stmt* s, const QVariant* valores, qsizetype n, QString* error) {
        // The texts first: `textos` may move while it grows.
        textos.resize(0); // keeps its room for the next statement
        finTextos.resize(n);
        for (qsizetype i = 0; i < n; ++i)
            finTextos[i] = esNulo(valores[i])              ? kNulo
                           : comoTexto(valores[i], textos) ? textos.size()
                                                           : kNoTexto;
        int r = SQLITE_OK;
        qsizetype desde = 0;
        for (qsizetype i = 0; i < n && r == SQLITE_OK; ++i) {
            if (finTextos[i] >= 0) {
                r = sqlite3_bind_text(s, int(i + 1), textos.constData() + desde,
                                      int(finTextos[i] - desde), SQLITE_STATIC);
                desde = finTextos[i];
            } else if (finTextos[i] == kNulo) {
                r = sqlite3_bind_null(s, int(i + 1));
            } else {
                r = enlazarValor(s, int(i + 1), valores[i]);
            }
        }
        if (r != SQLITE_OK) {
            *error = errorArchivo(conexion, "Unable to bind parameters", r);
            sqlite3_reset(s);
            return false;
        }
        r = sqlite3_step(s);
        // The reset gives the step's own cause (a trigger's message, a constraint).
        const int reinicio = sqlite3_reset(s);
        if (r != SQLITE_DONE)
            *error = errorArchivo(conexion, "Unable to fetch row", reinicio);
        return r == SQLITE_DONE;
    }
};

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
    if (!servidor_ && motor(bd) == Motor::SQLite)
        if (sqlite3* c = conexionArchivo(bd)) {
            archivo_ = std::make_unique<Archivo>();
            archivo_->conexion = c;
        }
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
    return escribirLote(error);
}

bool InsercionLotes::vaciar(QString* error) {
    if (!error_.isEmpty()) {
        *error = error_;
        return false;
    }
    if (filas_ == 0)
        return true;
    return escribirLote(error);
}

void InsercionLotes::despuesDe(InsercionLotes& referidas) {
    referidas_ = &referidas;
}

bool InsercionLotes::escribirLote(QString* error) {
    // The rows referred to go first, even a batch not yet full.
    if (referidas_ && !referidas_->vaciar(error)) {
        error_ = *error;
        return false;
    }
    return servidor_  ? escribirArreglos(error)
           : archivo_ ? escribirArchivo(error)
                      : escribirFilas(error);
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

bool InsercionLotes::escribirArchivo(QString* error) {
    const auto fallar = [&] {
        error_ = *error;
        return false;
    };
    const qsizetype n = columnas_.size();
    if (filas_ < porSentencia_) {
        if (!archivo_->una &&
            !archivo_->preparar(insercion(tabla_, columnas_, 1), &archivo_->una, error))
            return fallar();
        for (int f = 0; f < filas_; ++f)
            if (!archivo_->ejecutar(archivo_->una, valores_.constData() + f * n, n, error))
                return fallar();
    } else {
        if (!archivo_->llena && !archivo_->preparar(insercion(tabla_, columnas_, porSentencia_),
                                                    &archivo_->llena, error))
            return fallar();
        if (!archivo_->ejecutar(archivo_->llena, valores_.constData(), valores_.size(), error))
            return fallar();
    }
    valores_.clear();
    filas_ = 0;
    return true;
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
