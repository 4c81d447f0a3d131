#pragma once

#include "app/Module1.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// Saved projects written straight into the case database, in one transaction, for the plan
// tests and the plan benchmark.
namespace fixtura {

struct Proyecto {
    Proyecto() = default;
    Proyecto(QString comuna, QString nombreCalle, std::optional<double> presupuestoUF = {},
             std::optional<double> razonBC = {}, bool enPrograma = false,
             std::optional<qint64> numero = {})
        : idOficial(std::move(comuna)), calle(std::move(nombreCalle)), presupuesto(presupuestoUF),
          bc(razonBC), incluido(enPrograma), id(numero) {}

    QString idOficial;
    QString calle;
    QString calzada = QStringLiteral("ÚNICA");
    QString desde;
    QString hasta;
    std::optional<double> presupuesto;
    QString politica = QStringLiteral("SELLO DE GRIETAS");
    std::optional<double> bc;
    bool incluido = false;
    std::optional<qint64> id; // the database assigns one when empty
};

// A project with its carriageway and section ends.
inline Proyecto tramo(Proyecto p, QString calzada, QString desde, QString hasta) {
    p.calzada = std::move(calzada);
    p.desde = std::move(desde);
    p.hasta = std::move(hasta);
    return p;
}

// Returns the project numbers in the order given; aborts the test program on failure.
inline QList<qint64> insertar(const QList<Proyecto>& proyectos) {
    QSqlDatabase bd = Module1::conexion();
    QList<qint64> ids;
    if (!bd.transaction())
        qFatal("transacción: %s", qUtf8Printable(bd.lastError().text()));
    QSqlQuery terreno(bd), procesada(bd), resultado(bd);
    if (!terreno.prepare(QStringLiteral(
            "INSERT INTO InformacionTerreno (idProyecto, idOficial, Localidad, AnoInform,"
            " CalleCalz, IdentifCalz, InicioTramo, FinTramo, LargTramo, AnchoTramo, NoPistas,"
            " TipoPav, LocColect) VALUES (?, ?, '', '12-12-26', ?, ?, ?, ?, 100, 7, 2,"
            " 'HORMIGÓN', 1)")) ||
        !procesada.prepare(QStringLiteral(
            "INSERT INTO InformacionProcesada (idProyecto, IndiceGr, C1, C2, P, TMDA, VP,"
            " CasoTipo, PolSugerida) VALUES (?, 10, 3, 2, 3.5, 500, 50, '111', ?)")) ||
        !resultado.prepare(QStringLiteral(
            "INSERT INTO ResultProcesam (idProyecto, PolMantenc, ReferidoPol, AnoPol, BNA, BC,"
            " TIR, Presupuesto, CostosUnitarios, Seleccionado, InclProgram)"
            " VALUES (?, ?, 'A', '1', 1000, ?, NULL, ?, 'NACIONAL', 1, ?)")))
        qFatal("preparar: %s", qUtf8Printable(bd.lastError().text()));
    const auto numero = [](const std::optional<double>& x) {
        return x ? QVariant(*x) : QVariant(QMetaType(QMetaType::Double));
    };
    for (const Proyecto& p : proyectos) {
        terreno.addBindValue(p.id ? QVariant(*p.id) : QVariant(QMetaType(QMetaType::LongLong)));
        terreno.addBindValue(p.idOficial);
        terreno.addBindValue(p.calle);
        terreno.addBindValue(p.calzada);
        terreno.addBindValue(p.desde);
        terreno.addBindValue(p.hasta);
        if (!terreno.exec())
            qFatal("InformacionTerreno: %s", qUtf8Printable(terreno.lastError().text()));
        const qint64 id = terreno.lastInsertId().toLongLong();
        procesada.addBindValue(id);
        procesada.addBindValue(p.politica);
        resultado.addBindValue(id);
        resultado.addBindValue(p.politica);
        resultado.addBindValue(numero(p.bc));
        resultado.addBindValue(numero(p.presupuesto));
        resultado.addBindValue(p.incluido ? 1 : 0);
        if (!procesada.exec() || !resultado.exec())
            qFatal("resultado: %s %s", qUtf8Printable(procesada.lastError().text()),
                   qUtf8Printable(resultado.lastError().text()));
        ids.append(id);
    }
    if (!bd.commit())
        qFatal("commit: %s", qUtf8Printable(bd.lastError().text()));
    return ids;
}

// InclProgram of each project, in the order asked; -1 for a project without a result row.
inline QList<int> incluidos(const QList<qint64>& ids) {
    QSqlQuery q(Module1::conexion());
    q.prepare(QStringLiteral("SELECT InclProgram FROM ResultProcesam WHERE idProyecto = ?"));
    QList<int> r;
    for (qint64 id : ids) {
        q.addBindValue(id);
        r.append(q.exec() && q.next() ? q.value(0).toInt() : -1);
    }
    return r;
}

// How many rows a project has in InformacionTerreno, InformacionProcesada and ResultProcesam.
inline QList<int> filasDe(qint64 id) {
    QSqlQuery q(Module1::conexion());
    QList<int> r;
    for (const char* tabla : {"InformacionTerreno", "InformacionProcesada", "ResultProcesam"}) {
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idProyecto = ?")
                      .arg(QLatin1String(tabla)));
        q.addBindValue(id);
        r.append(q.exec() && q.next() ? q.value(0).toInt() : -1);
    }
    return r;
}

} // namespace fixtura
