/*
 * Builds a road network for tests directly in the open case database: sections in Tramos and, for
 * each inspection, one row each in InformacionTerreno, InformacionProcesada and ResultProcesam,
 * plus an Ejecuciones row when an execution year is given. InspeccionRed carries one inspection's
 * values, and insertarRed turns a list of them into batched inserts inside one transaction. It
 * numbers new sections and projects above the highest ones already stored. Any failure ends the
 * process through qFatal instead of returning.
 */
#pragma once

#include "app/Module1.h"
#include "db/Consulta.h"
#include "db/CopiaBase.h"
#include "db/InsercionLotes.h"
#include "survey/Tramos.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Sections and their inspections written straight into the case database, in one transaction,
// for the network tests and benchmark.
namespace fixtura {

// One inspection of one section; entries with the same tramo share a single Tramos row, written
// with the comuna of the first of them.
struct InspeccionRed {
    qint64 tramo = 0; // numbers the section; its street is "CALLE <tramo>"
    int ano = 0;
    QString fecha; // yyyy-MM-dd
    // Empty optionals for p, presupuesto and costoReal are stored as SQL nulls.
    std::optional<double> p;
    QString accion = QStringLiteral("SELLO ASFÁLTICO");
    std::optional<double> presupuesto;
    bool programado = false;
    // An Ejecuciones row is written for this inspection only when this is set, with costoReal as
    // its cost.
    std::optional<int> anoEjecucion;
    std::optional<double> costoReal;
    double largo = 100;
    double ancho = 7;
    QString pavimento = QStringLiteral("ASFALTO");
    QString comuna = QStringLiteral("13101");
};

// Writes the sections named by `inspecciones` (numbered `tramo` plus the highest section
// number already stored) and the inspections, in the order given. Returns the project numbers
// and, in `tramos`, each section's stored number; aborts the test program on failure.
inline QList<qint64> insertarRed(const QList<InspeccionRed>& inspecciones,
                                 QHash<qint64, qint64>* tramos = nullptr) {
    QSqlDatabase bd = Module1::conexion();
    // Reads one aggregate; a failed query or a missing row yields 0, and COALESCE gives 0 on an
    // empty table, so numbering then starts at 1.
    const auto maximo = [&](const char* sql) {
        db::Consulta q(bd, QLatin1String(sql));
        return q.ejecutar() && q.siguiente() ? q.valor(0).toLongLong() : 0;
    };
    const qint64 baseTramo = maximo("SELECT COALESCE(MAX(idTramo), 0) FROM Tramos");
    // Project numbers continue from the highest stored one: with 40 already stored, the
    // inspections get 41, 42 and so on, in list order.
    qint64 siguiente = maximo("SELECT COALESCE(MAX(idProyecto), 0) FROM InformacionTerreno") + 1;
    // Turns an empty optional into a null QVariant typed as double, and a present one into its
    // value.
    const auto nulo = [](const auto& x) {
        return x ? QVariant(*x) : QVariant(QMetaType(QMetaType::Double));
    };
    db::Transaccion t(bd);
    if (!t.iniciada())
        qFatal("transacción: %s", qUtf8Printable(t.error()));
    QString error;
    {
        // One number of rows per statement for all: a referring row never goes first.
        const int filas = db::InsercionLotes::filasPorSentencia(16, bd);
        db::InsercionLotes tramo(bd, QStringLiteral("Tramos"),
                                 {QStringLiteral("idTramo"), QStringLiteral("idOficial"),
                                  QStringLiteral("CalleCalz"), QStringLiteral("IdentifCalz"),
                                  QStringLiteral("InicioTramo"), QStringLiteral("FinTramo"),
                                  QStringLiteral("Clave")},
                                 filas);
        db::InsercionLotes terreno(
            bd, QStringLiteral("InformacionTerreno"),
            {QStringLiteral("idProyecto"), QStringLiteral("idOficial"), QStringLiteral("Localidad"),
             QStringLiteral("AnoInform"), QStringLiteral("CalleCalz"),
             QStringLiteral("IdentifCalz"), QStringLiteral("InicioTramo"),
             QStringLiteral("FinTramo"), QStringLiteral("LargTramo"), QStringLiteral("AnchoTramo"),
             QStringLiteral("NoPistas"), QStringLiteral("TipoPav"), QStringLiteral("LocColect"),
             QStringLiteral("idTramo"), QStringLiteral("AnoPostulacion"),
             QStringLiteral("FechaInspeccion")},
            filas);
        db::InsercionLotes procesada(bd, QStringLiteral("InformacionProcesada"),
                                     {QStringLiteral("idProyecto"), QStringLiteral("IndiceGr"),
                                      QStringLiteral("C1"), QStringLiteral("C2"),
                                      QStringLiteral("C3"), QStringLiteral("P"),
                                      QStringLiteral("TMDA"), QStringLiteral("VP"),
                                      QStringLiteral("CasoTipo"), QStringLiteral("PolSugerida")},
                                     filas);
        db::InsercionLotes resultado(
            bd, QStringLiteral("ResultProcesam"),
            {QStringLiteral("idProyecto"), QStringLiteral("PolMantenc"),
             QStringLiteral("ReferidoPol"), QStringLiteral("AnoPol"), QStringLiteral("BNA"),
             QStringLiteral("BC"), QStringLiteral("Presupuesto"), QStringLiteral("CostosUnitarios"),
             QStringLiteral("Seleccionado"), QStringLiteral("InclProgram")},
            filas);
        db::InsercionLotes ejecucion(
            bd, QStringLiteral("Ejecuciones"),
            {QStringLiteral("idProyecto"), QStringLiteral("Ano"), QStringLiteral("CostoReal")},
            filas);
        QHash<qint64, qint64> numeros;
        QList<qint64> ids;
        bool ok = true;
        for (const InspeccionRed& i : inspecciones) {
            const QString calle = QStringLiteral("CALLE %1").arg(i.tramo);
            const QString desde = QStringLiteral("ESQUINA %1").arg(i.tramo);
            const QString hasta = QStringLiteral("ESQUINA %1").arg(i.tramo + 1);
            // numeros records each section once, so a repeated tramo adds no second Tramos row;
            // with baseTramo 40, for example, tramo 3 is stored as 43.
            if (!numeros.contains(i.tramo)) {
                numeros.insert(i.tramo, baseTramo + i.tramo);
                // ok short-circuits: after the first failed agregar no more rows are queued, and
                // error keeps that first message.
                ok = ok &&
                     tramo.agregar(
                         {baseTramo + i.tramo, i.comuna, calle, QStringLiteral("ÚNICA"), desde,
                          hasta, survey::claveTramo(calle, QStringLiteral("ÚNICA"), desde, hasta)},
                         &error);
            }
            const qint64 id = siguiente++;
            ids.append(id);
            // AnoInform gets fecha rewritten from yyyy-MM-dd to dd-MM-yy by fixed character
            // positions, so fecha must be in exactly that form.
            ok = ok &&
                 terreno.agregar(
                     {id, i.comuna, QString(),
                      i.fecha.mid(8, 2) + u'-' + i.fecha.mid(5, 2) + u'-' + i.fecha.mid(2, 2),
                      calle, QStringLiteral("ÚNICA"), desde, hasta, i.largo, i.ancho, 2.0,
                      i.pavimento, true, numeros.value(i.tramo), i.ano, i.fecha},
                     &error) &&
                 procesada.agregar({id, 10.0, 3.0, 2.0, 1.0, nulo(i.p), 500.0, 50.0,
                                    QStringLiteral("111"), i.accion},
                                   &error) &&
                 resultado.agregar({id, i.accion, QStringLiteral("A"), QStringLiteral("1"), 1000.0,
                                    1.5, nulo(i.presupuesto), QStringLiteral("NACIONAL"), true,
                                    i.programado},
                                   &error);
            if (i.anoEjecucion)
                ok = ok && ejecucion.agregar({id, *i.anoEjecucion, nulo(i.costoReal)}, &error);
        }
        // Flushes the rows still buffered in each batch, sections first and executions last, so
        // referenced rows are written before the rows that refer to them. It then calls
        // db::ajustarNumeracion before the commit.
        ok = ok && tramo.vaciar(&error) && terreno.vaciar(&error) && procesada.vaciar(&error) &&
             resultado.vaciar(&error) && ejecucion.vaciar(&error) &&
             db::ajustarNumeracion(bd, &error);
        // A failed insert or commit is fatal, and both the insert error and the transaction's
        // error are printed.
        if (!ok || !t.confirmar())
            qFatal("red: %s %s", qUtf8Printable(error), qUtf8Printable(t.error()));
        // The map goes from each given tramo to its stored section number.
        if (tramos)
            *tramos = numeros;
        // One project number per inspection, in the order of inspecciones.
        return ids;
    }
}

} // namespace fixtura
