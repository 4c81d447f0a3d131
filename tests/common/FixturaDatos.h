#pragma once

#include "BaseTemporal.h"
#include "evaluation/RegistroEncuesta.h"

#include "db/Consulta.h"

#include <QTest>
#include <QVariant>

// Rows written into the open test database: unit-cost sets and indicator rows.
namespace fixtura {

inline void ejecutar(const QString& sentencia, const QVariantList& valores = {}) {
    QString error;
    QVERIFY2(db::ejecutar(BaseTemporal::bd(), sentencia, valores, &error), qPrintable(error));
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

// The only indicators of the worked concrete and asphalt roads (cases 11401 and 42223), so
// that their expected figures do not follow the seed.
inline void indicadoresDelEjemplo() {
    ejecutar(QStringLiteral("DELETE FROM IndicesModificados"));
    indicador(QStringLiteral("BÁSICA"), QStringLiteral("11401"), -48.0, 0.96, nulo());
    indicador(QStringLiteral("INTERMEDIA"), QStringLiteral("42223"), 12345.6, 1.75, 14.2);
}

// The worked road: 7,0 x 100,0, 2 slabs of 3,5 x 4,0, 10 cracks, no traffic (key 1140, BÁSICA).
inline RegistroEncuesta tramoHormigon() {
    RegistroEncuesta r;
    r.hormigon = true;
    r.largTramo = 100;
    r.anchoTramo = 7;
    r.noLosas = 2;
    r.anchoLosas = 3.5;
    r.largoLosas = 4;
    r.grieFisu = 10;
    return r;
}

} // namespace fixtura
