#include "db/Numeracion.h"

#include "db/Consulta.h"

#include <algorithm>

namespace db {

namespace {

QString sinNumero() {
    return QStringLiteral("la base de datos no dio un número para la fila nueva.");
}

} // namespace

Numeracion::Numeracion(const QSqlDatabase& bd, const QString& tabla, const QString& columna,
                       qsizetype previstos)
    : bd_(bd), tabla_(tabla), columna_(columna), previstos_(previstos) {}

Numeracion::~Numeracion() = default;

qint64 Numeracion::siguiente(QString* error) {
    if (reservados_.isEmpty()) {
        if (motor(bd_) != Motor::PostgreSQL) {
            // The transaction holds the file's write lock: the numbers after the highest ever
            // given, as AUTOINCREMENT counts them, are ours.
            if (ultimo_ == 0) {
                Consulta q(bd_, QStringLiteral("SELECT MAX(COALESCE((SELECT seq FROM"
                                               " sqlite_sequence WHERE name = ?), 0),"
                                               " COALESCE((SELECT MAX(%1) FROM %2), 0))")
                                    .arg(identificador(columna_), identificador(tabla_)));
                if (!q.ejecutar({tabla_}) || !q.siguiente()) {
                    *error = q.ok() ? sinNumero() : q.error();
                    return 0;
                }
                ultimo_ = q.valor(0).toLongLong();
            }
            return ++ultimo_;
        }
        // The server hands them out from the column's sequence, a block per round trip. Numbers
        // taken and not given are skipped for good: when the count is unknown, blocks grow with
        // the numbers given so that few are left over.
        const qsizetype bloque =
            std::clamp<qsizetype>(previstos_ > 0 ? previstos_ - dados_ : dados_, 1, kBloqueMaximo);
        if (!bloque_)
            bloque_ = std::make_unique<Consulta>(
                bd_, QStringLiteral("SELECT nextval(pg_get_serial_sequence(?, ?))"
                                    " FROM generate_series(1, ?)"));
        Consulta& q = *bloque_;
        // The table's name is read as SQL (quoted, as the schema creates it), the column's as is.
        if (!q.ejecutar({QLatin1Char('"') + tabla_ + QLatin1Char('"'), columna_, bloque})) {
            *error = q.error();
            return 0;
        }
        while (q.siguiente())
            reservados_ << q.valor(0).toLongLong();
        if (reservados_.isEmpty()) {
            *error = q.ok() ? sinNumero() : q.error();
            return 0;
        }
        std::sort(reservados_.begin(), reservados_.end());
    }
    ++dados_;
    return reservados_.takeFirst();
}

} // namespace db
