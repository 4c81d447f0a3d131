#pragma once

#include "app/Module1.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

// Small fixtures in the open test database: unit-cost sets and indicator rows.
namespace fixture {

inline void ejecutar(const QString& sentencia, const QVariantList& valores = {}) {
    QSqlQuery q(Module1::conexion());
    QVERIFY2(q.prepare(sentencia), qPrintable(q.lastError().text()));
    for (const QVariant& v : valores)
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// A set with the same cost in the seven columns, or the given values (null allowed).
inline void costos(const QString& clave, const QVariantList& siete) {
    QVariantList v{clave};
    v += siete;
    ejecutar(QStringLiteral("INSERT INTO CostosUnitarios VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), v);
}
inline void costos(const QString& clave, double todos) {
    costos(clave, QVariantList(7, todos));
}

inline QVariant nulo() {
    return QVariant(QMetaType(QMetaType::Double));
}

inline void indicador(const QString& politica, const QString& idCasoTipico, const QVariant& bna,
                      const QVariant& bc, const QVariant& tir) {
    ejecutar(QStringLiteral("INSERT INTO IndicesModificados (NomPolitica, idCasoTipico, BNA, BC, "
                            "TIR) VALUES (?, ?, ?, ?, ?)"),
             {politica, idCasoTipico, bna, bc, tir});
}

} // namespace fixture
