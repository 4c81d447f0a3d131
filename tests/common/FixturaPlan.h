#pragma once

#include "app/Module1.h"
#include "db/Consulta.h"
#include "db/CopiaBase.h"

#include <QList>
#include <QSqlError>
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
    int ano = 2026;           // application year, that of the test clock's day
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
    db::Transaccion t(bd);
    if (!t.iniciada())
        qFatal("transacción: %s", qUtf8Printable(t.error()));
    const QString terreno = QStringLiteral(
        "INSERT INTO InformacionTerreno (%1idOficial, Localidad, AnoInform, CalleCalz,"
        " IdentifCalz, InicioTramo, FinTramo, LargTramo, AnchoTramo, NoPistas, TipoPav, LocColect,"
        " AnoPostulacion, FechaInspeccion)"
        " VALUES (%2?, '', '12-12-26', ?, ?, ?, ?, 100, 7, 2, 'HORMIGÓN', TRUE, ?, '2026-12-12')"
        " RETURNING idProyecto");
    // A given number is written; otherwise the column is left out and the database numbers it.
    db::Consulta conNumero(bd, terreno.arg(QStringLiteral("idProyecto, "), QStringLiteral("?, ")));
    db::Consulta sinNumero(bd, terreno.arg(QString(), QString()));
    db::Consulta procesada(
        bd, QStringLiteral(
                "INSERT INTO InformacionProcesada (idProyecto, IndiceGr, C1, C2, P, TMDA, VP,"
                " CasoTipo, PolSugerida) VALUES (?, 10, 3, 2, 3.5, 500, 50, '111', ?)"));
    db::Consulta resultado(
        bd, QStringLiteral(
                "INSERT INTO ResultProcesam (idProyecto, PolMantenc, ReferidoPol, AnoPol, BNA, BC,"
                " TIR, Presupuesto, CostosUnitarios, Seleccionado, InclProgram)"
                " VALUES (?, ?, 'A', '1', 1000, ?, NULL, ?, 'NACIONAL', TRUE, ?)"));
    const auto numero = [](const std::optional<double>& x) {
        return x ? QVariant(*x) : QVariant(QMetaType(QMetaType::Double));
    };
    bool numerados = false;
    for (const Proyecto& p : proyectos) {
        QVariantList v{p.idOficial, p.calle, p.calzada, p.desde, p.hasta, p.ano};
        db::Consulta& q = p.id ? conNumero : sinNumero;
        if (p.id)
            v.prepend(*p.id);
        numerados = numerados || p.id;
        if (!q.ejecutar(v) || !q.siguiente())
            qFatal("InformacionTerreno: %s", qUtf8Printable(q.error()));
        const qint64 id = q.valor(0).toLongLong();
        q.terminar();
        if (!procesada.ejecutar({id, p.politica}) ||
            !resultado.ejecutar({id, p.politica, numero(p.bc), numero(p.presupuesto), p.incluido}))
            qFatal("resultado: %s %s", qUtf8Printable(procesada.error()),
                   qUtf8Printable(resultado.error()));
        ids.append(id);
    }
    QString error;
    if ((numerados && !db::ajustarNumeracion(bd, &error)) || !t.confirmar())
        qFatal("commit: %s %s", qUtf8Printable(error), qUtf8Printable(t.error()));
    return ids;
}

// The benchmarks' commune: `n` projects of Santiago with spread budgets and B/C, a third in
// the programme.
inline QList<Proyecto> comunaGrande(int n) {
    QList<Proyecto> proyectos;
    proyectos.reserve(n);
    for (int i = 0; i < n; ++i)
        proyectos.append(tramo(Proyecto(QStringLiteral("13101"), QStringLiteral("CALLE %1").arg(i),
                                        1000 + (i * 37) % 90000, (i % 97) / 10.0, i % 3 == 0),
                               QStringLiteral("ÚNICA"), QStringLiteral("ESQUINA %1").arg(i),
                               QStringLiteral("ESQUINA %1").arg(i + 1)));
    return proyectos;
}

// InclProgram of each project, in the order asked; -1 for a project without a result row.
inline QList<int> incluidos(const QList<qint64>& ids) {
    db::Consulta q(Module1::conexion(),
                   QStringLiteral("SELECT InclProgram FROM ResultProcesam WHERE idProyecto = ?"));
    QList<int> r;
    for (qint64 id : ids) {
        r.append(q.ejecutar({id}) && q.siguiente() ? q.valor(0).toInt() : -1);
        q.terminar();
    }
    return r;
}

// How many rows a project has in InformacionTerreno, InformacionProcesada and ResultProcesam.
inline QList<int> filasDe(qint64 id) {
    QList<int> r;
    for (const char* tabla : {"InformacionTerreno", "InformacionProcesada", "ResultProcesam"}) {
        db::Consulta q(Module1::conexion(),
                       QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idProyecto = ?")
                           .arg(QLatin1String(tabla)));
        r.append(q.ejecutar({id}) && q.siguiente() ? q.valor(0).toInt() : -1);
    }
    return r;
}

} // namespace fixtura
