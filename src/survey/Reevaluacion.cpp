/*
 * Finds which stored projects of a commune were computed with costs or economic indicators other
 * than those now in force, and evaluates them again from their stored survey. Fingerprints of the
 * current costs and indicator table are compared with those recorded on each selected result row.
 * leerVigencias and filtroNoVigente do this comparison in SQL; vigenciaDe does it per row.
 * correr() serves both the review and the store: it reads the affected projects and evaluates
 * each. When storing, it first checks against a confirmed review, then takes a backup, deletes the
 * old evaluation rows and writes new ones through EscritorProyectos, all in one transaction.
 * ordenReevaluar prints the changes and maps failures to exit codes.
 */
#include "survey/Reevaluacion.h"

#include "db/Consulta.h"
#include "db/Respaldo.h"
#include "evaluation/Consultas.h"
#include "evaluation/Evaluacion.h"
#include "evaluation/Huellas.h"
#include "fields/TextoNumero.h"
#include "survey/Correccion.h"
#include "survey/Guardado.h"

#include <QDir>

#include <memory>

namespace survey {

namespace {

// The fingerprints of what an evaluation of the commune would read now.
struct HuellasVigentes {
    QString costos; // empty when the commune's costs cannot be resolved: then they are not judged
    QString indicadores;
};

// Fails only when the database fails or the indicator fingerprint comes back empty. A commune
// whose costs merely do not resolve still succeeds, with an empty costs fingerprint.
bool leerHuellasVigentes(const QString& comuna, const QSqlDatabase& bd, HuellasVigentes* h,
                         QString* error) {
    const evaluation::ResolucionCostos c = evaluation::ResolverCostosUnitarios(comuna, bd);
    if (c.fallaBase) {
        *error = c.error;
        return false;
    }
    if (c.ok())
        h->costos = evaluation::huellaCostos(c.clave, c.costos);
    QString e;
    h->indicadores = evaluation::huellaTablaIndicadores(bd, &e);
    if (h->indicadores.isEmpty()) {
        *error = QStringLiteral("No se pudieron leer los indicadores económicos: %1").arg(e);
        return false;
    }
    return true;
}

// Rows of ResultProcesam (as `r`) whose result is not up to date, and the values it binds.
QString filtroNoVigente(const HuellasVigentes& h, QVariantList* valores) {
    *valores << h.indicadores;
    // With no current costs fingerprint, a row is selected only for missing fingerprints or
    // changed indicators; otherwise changed costs select it too. Values are appended in
    // placeholder order: indicators, then costs.
    if (h.costos.isEmpty())
        return QStringLiteral(" AND (r.HuellaCostos IS NULL OR r.HuellaIndicadores IS NULL"
                              " OR r.HuellaIndicadores <> ?)");
    *valores << h.costos;
    return QStringLiteral(" AND (r.HuellaCostos IS NULL OR r.HuellaIndicadores IS NULL"
                          " OR r.HuellaIndicadores <> ? OR r.HuellaCostos <> ?)");
}

// A row missing either recorded fingerprint (NULL reads as an empty string) is Desconocida. Costs
// count as older only when the current costs fingerprint is known. Example: if only the costs
// differ, the result is CostosAnteriores; if both differ, CostosEIndicadoresAnteriores.
Vigencia vigenciaDe(const QVariant& costos, const QVariant& indicadores, const HuellasVigentes& h) {
    if (costos.toString().isEmpty() || indicadores.toString().isEmpty())
        return Vigencia::Desconocida;
    const bool c = !h.costos.isEmpty() && costos.toString() != h.costos;
    const bool i = indicadores.toString() != h.indicadores;
    if (c && i)
        return Vigencia::CostosEIndicadoresAnteriores;
    if (c)
        return Vigencia::CostosAnteriores;
    return i ? Vigencia::IndicadoresAnteriores : Vigencia::AlDia;
}

// A missing earlier value prints as a dash.
QString opcional(const std::optional<double>& v, QString (*texto)(double)) {
    return v ? texto(*v) : QStringLiteral("—");
}

QString agrupado(double v) {
    return fields::textoAgrupado(v);
}

QString plano(double v) {
    return fields::textoPlano(v);
}

// A project read for evaluating it again.
struct Leido {
    CambioProyecto cambio;
    RegistroEncuesta registro;
};

// A project evaluated again, waiting to be stored.
struct Nuevo {
    qint64 id = 0;
    evaluation::Resultado resultado;
    ValoresGuardados valores;
    // The project's programme tick as read, written back so the store keeps it.
    bool incluido = false;
};

// Deletes the indices and result rows of `ids`, a hundred per statement: on a server every
// statement is a round trip.
bool borrarEvaluaciones(const QList<qint64>& ids, const QSqlDatabase& bd, QString* error) {
    // Example with 250 ids: two statements of 100 share one query built once (llena), and the last
    // 50 get a query of their own. The same is done for each table in turn.
    constexpr qsizetype kPorSentencia = 100;
    for (const char* tabla : {"ResultProcesam", "InformacionProcesada"}) {
        std::unique_ptr<db::Consulta> llena;
        for (qsizetype desde = 0; desde < ids.size(); desde += kPorSentencia) {
            const qsizetype n = std::min(kPorSentencia, ids.size() - desde);
            QStringList marcas(n, QStringLiteral("?"));
            const QString sentencia = QStringLiteral("DELETE FROM %1 WHERE idProyecto IN (%2)")
                                          .arg(QLatin1String(tabla), marcas.join(u','));
            std::unique_ptr<db::Consulta> parcial;
            db::Consulta* q = nullptr;
            if (n == kPorSentencia) {
                if (!llena)
                    llena = std::make_unique<db::Consulta>(bd, sentencia);
                q = llena.get();
            } else {
                parcial = std::make_unique<db::Consulta>(bd, sentencia);
                q = parcial.get();
            }
            QVariantList valores;
            for (qsizetype i = desde; i < desde + n; ++i)
                valores << ids.at(i);
            if (!q->ejecutar(valores)) {
                *error = q->error();
                return false;
            }
        }
    }
    return true;
}

Reevaluacion correr(const QString& comuna, bool todas, bool guardar, const platform::Reloj& reloj,
                    const QSqlDatabase& bd, const Reevaluacion* confirmada) {
    Reevaluacion r;
    r.comuna = comuna;
    // Every failure after the commune check goes through this lambda. It returns a copy of r as
    // gathered so far, with a message saying no project was reevaluated.
    const auto fallo = [&r](const QString& motivo) {
        r.error = QStringLiteral("No se reevaluó ningún proyecto; la base de datos quedó como "
                                 "estaba: %1")
                      .arg(motivo);
        return r;
    };
    if (!db::conectada(bd))
        return fallo(QStringLiteral("no hay conexión abierta con la base de datos de casos."));
    {
        db::Consulta q(bd, QStringLiteral("SELECT NombreComuna FROM Comunas WHERE idOficial = ?"));
        if (q.ejecutar({comuna}) && q.siguiente())
            r.nombreComuna = q.valor(0).toString();
        if (!q.ok())
            return fallo(q.error());
        // An unknown code is a rejected request (rechazada), not a database failure;
        // ordenReevaluar turns it into exit code 1 instead of 2.
        if (r.nombreComuna.isEmpty()) {
            r.rechazada = true;
            r.error = QStringLiteral("No hay una comuna con el código «%1».").arg(comuna);
            return r;
        }
    }
    std::optional<db::Transaccion> t;
    // Only a store opens a transaction. It does so before anything is read, so the fingerprints,
    // the rows read and the writes all belong to it.
    if (guardar) {
        t.emplace(bd);
        if (!t->iniciada())
            return fallo(t->error());
    }
    HuellasVigentes vigentes;
    QString error;
    if (!leerHuellasVigentes(comuna, bd, &vigentes, &error))
        return fallo(error);

    // Every row is read before any evaluation reads the database.
    QList<Leido> leidos;
    {
        QVariantList valores{comuna};
        QString sentencia =
            QStringLiteral("SELECT t.idProyecto, r.Presupuesto, r.PolMantenc, r.BC, CASE WHEN"
                           " r.InclProgram = 1 THEN 1 ELSE 0 END, r.HuellaCostos,"
                           " r.HuellaIndicadores, %1 FROM InformacionTerreno t"
                           " LEFT JOIN ResultProcesam r ON r.idProyecto = t.idProyecto"
                           " AND r.Seleccionado = 1 WHERE t.idOficial = ?")
                .arg(columnasEncuestaSql(QStringLiteral("t.")));
        // Unless `todas` is set, only rows whose result is not up to date are read; the filter's
        // values follow the commune's.
        if (!todas)
            sentencia += filtroNoVigente(vigentes, &valores);
        sentencia += QStringLiteral(" ORDER BY t.idProyecto");
        // On a server, a correction or a removal of one of them waits for this one.
        if (guardar && db::motor(bd) == db::Motor::PostgreSQL)
            sentencia += QStringLiteral(" FOR UPDATE OF t");
        db::Consulta q(bd, sentencia);
        if (q.ejecutar(valores))
            while (q.siguiente()) {
                const qint64 id = q.valor(0).toLongLong();
                // The join on selected results can return a project more than once. Ordering by
                // idProyecto makes the repeats adjacent, and only the first is kept.
                if (!leidos.isEmpty() && leidos.last().cambio.idProyecto == id)
                    continue;
                Leido l;
                // The survey columns start after the seven leading columns, at index 7.
                l.registro = registroDeFila(q, 7);
                CambioProyecto& c = l.cambio;
                c.idProyecto = id;
                c.presupuestoAntes = db::numero(q.valor(1));
                c.accionAntes = q.valor(2).toString();
                c.bcAntes = db::numero(q.valor(3));
                c.incluido = q.valor(4).toInt() == 1;
                c.vigencia = vigenciaDe(q.valor(5), q.valor(6), vigentes);
                c.calle = l.registro.calleCalz;
                c.calzada = l.registro.identifCalz;
                c.desde = l.registro.inicioTramo;
                c.hasta = l.registro.finTramo;
                leidos.append(std::move(l));
            }
        if (!q.ok())
            return fallo(q.error());
    }

    QList<Nuevo> nuevos;
    nuevos.reserve(leidos.size());
    // One Memoria is handed to every evaluation of the run.
    evaluation::Memoria memoria;
    for (Leido& l : leidos) {
        CambioProyecto& c = l.cambio;
        const evaluation::Evaluacion ev = evaluation::evaluar(l.registro, comuna, bd, &memoria);
        // A database failure stops the whole run. A project that cannot be evaluated, or whose
        // values cannot be stored, only goes to fallidos and is neither deleted nor rewritten.
        if (ev.fallaBase)
            return fallo(ev.error);
        if (!ev.ok()) {
            r.fallidos << QStringLiteral("%1: %2").arg(c.tramo(), ev.error);
            continue;
        }
        ValoresGuardados v = valoresGuardados(*ev.resultado);
        if (!v.error.isEmpty()) {
            r.fallidos << QStringLiteral("%1: %2").arg(c.tramo(), v.error);
            continue;
        }
        c.presupuestoDespues = v.presupuesto;
        c.accionDespues = ev.resultado->polSugerida;
        c.bcDespues = v.bc;
        r.proyectos.append(c);
        nuevos.append({c.idProyecto, *ev.resultado, std::move(v), c.incluido});
    }
    // A store confirmed after a review must find the same project changes and the same failures as
    // the review did. Otherwise it stops before anything is backed up or written.
    if (confirmada && (confirmada->proyectos != r.proyectos || confirmada->fallidos != r.fallidos))
        return fallo(QStringLiteral("los proyectos, los costos o los indicadores cambiaron "
                                    "después de revisarlos; vuelva a reevaluar."));
    // A review, or a store with nothing to write, returns here without a backup.
    if (!guardar || nuevos.isEmpty())
        return r;

    // Only now that something will change: the backup holds the results as they were.
    if (!db::respaldoAutomatico(bd, QStringLiteral("reevaluar"), reloj.ahora(), &r.respaldo,
                                &error))
        return fallo(error);
    QList<qint64> ids;
    ids.reserve(nuevos.size());
    for (const Nuevo& n : std::as_const(nuevos))
        ids.append(n.id);
    // Old rows are deleted only after the backup, and all of them before the writer gathers the
    // new ones, which reescribirEvaluacion expects.
    if (!borrarEvaluaciones(ids, bd, &error))
        return fallo(error);
    EscritorProyectos escritor(bd, reloj);
    if (!escritor.preparar(&error))
        return fallo(error);
    for (const Nuevo& n : std::as_const(nuevos))
        if (!escritor.reescribirEvaluacion(n.id, n.resultado, n.valores, n.incluido, &error))
            return fallo(QStringLiteral("proyecto N° %1: %2").arg(n.id).arg(error));
    // Writes the rows still gathered; only if that succeeds is the transaction committed.
    if (!escritor.terminar(&error))
        return fallo(error);
    // t holds a transaction here, because this path is reached only with guardar set.
    if (!t->confirmar())
        return fallo(t->error());
    r.guardada = true;
    return r;
}

} // namespace

// Up to date gives an empty text, so a caller shows nothing for it.
QString textoVigencia(Vigencia vigencia) {
    switch (vigencia) {
    case Vigencia::AlDia:
        break;
    case Vigencia::CostosAnteriores:
        return QStringLiteral("calculado con costos anteriores");
    case Vigencia::IndicadoresAnteriores:
        return QStringLiteral("calculado con indicadores anteriores");
    case Vigencia::CostosEIndicadoresAnteriores:
        return QStringLiteral("calculado con costos e indicadores anteriores");
    case Vigencia::Desconocida:
        return QStringLiteral("sin registro de los costos e indicadores usados");
    }
    return {};
}

Vigencias leerVigencias(const QString& codigoComuna, const QSqlDatabase& bd,
                        std::optional<int> ano) {
    Vigencias v;
    if (!db::conectada(bd)) {
        v.error = QStringLiteral("No hay conexión abierta con la base de datos de casos.");
        return v;
    }
    HuellasVigentes vigentes;
    QString error;
    if (!leerHuellasVigentes(codigoComuna, bd, &vigentes, &error)) {
        v.error = error;
        return v;
    }
    // The comparison is made by the database: a commune of ten thousand projects behind sends
    // back a number and a code each, not two fingerprints.
    QVariantList valores{vigentes.costos, vigentes.costos, vigentes.indicadores, codigoComuna};
    // Placeholders bind in this order: costs twice for the select's costs test, then indicators,
    // the commune, the optional year, and finally the filter's indicators and costs.
    QString filtro;
    if (ano) {
        filtro = QStringLiteral(" AND t.AnoPostulacion = ?");
        valores.append(*ano);
    }
    filtro += filtroNoVigente(vigentes, &valores);
    // The select computes a code: 4 when either fingerprint is missing; otherwise 1 for changed
    // costs plus 2 for changed indicators, so 3 means both. An empty current costs fingerprint
    // makes the "? <> ''" test false, which leaves costs unjudged.
    db::Consulta q(bd, QStringLiteral("SELECT r.idProyecto, CASE WHEN r.HuellaCostos IS NULL OR"
                                      " r.HuellaIndicadores IS NULL THEN 4 ELSE (CASE WHEN"
                                      " ? <> '' AND r.HuellaCostos <> ? THEN 1 ELSE 0 END) +"
                                      " (CASE WHEN r.HuellaIndicadores <> ? THEN 2 ELSE 0 END)"
                                      " END FROM ResultProcesam r JOIN InformacionTerreno t"
                                      " ON t.idProyecto = r.idProyecto"
                                      " WHERE t.idOficial = ? AND r.Seleccionado = 1") +
                           filtro);
    static const Vigencia kPorCodigo[] = {
        Vigencia::AlDia, Vigencia::CostosAnteriores, Vigencia::IndicadoresAnteriores,
        Vigencia::CostosEIndicadoresAnteriores, Vigencia::Desconocida};
    if (q.ejecutar(valores))
        while (q.siguiente())
            v.proyectos.insert(q.valor(0).toLongLong(), kPorCodigo[q.valor(1).toInt() % 5]);
    if (!q.ok()) {
        // A failure part-way leaves an empty map rather than a partial one.
        v.proyectos.clear();
        v.error = QStringLiteral("No se pudo saber qué proyectos de la comuna %1 están al día: %2")
                      .arg(codigoComuna, q.error());
    }
    return v;
}

QString CambioProyecto::tramo() const {
    return QStringLiteral("N° %1 %2 (%3) de %4 a %5")
        .arg(idProyecto)
        .arg(calle, calzada, desde, hasta);
}

// Lists only the parts whose cambia test holds, joined by "; ". A missing earlier value or action
// prints as a dash, and with no part the text is "sin cambios".
QString CambioProyecto::textoCambios() const {
    QStringList partes;
    if (cambiaPresupuesto())
        partes << QStringLiteral("presupuesto %1 → %2 UF")
                      .arg(opcional(presupuestoAntes, agrupado), agrupado(presupuestoDespues));
    if (cambiaAccion())
        partes << QStringLiteral("acción %1 → %2")
                      .arg(accionAntes.isEmpty() ? QStringLiteral("—") : accionAntes,
                           accionDespues);
    if (cambiaBC())
        partes << QStringLiteral("B/C %1 → %2").arg(opcional(bcAntes, plano), plano(bcDespues));
    return partes.isEmpty() ? QStringLiteral("sin cambios") : partes.join(QStringLiteral("; "));
}

qsizetype Reevaluacion::cambian() const {
    return std::count_if(proyectos.cbegin(), proyectos.cend(),
                         [](const CambioProyecto& c) { return c.cambia(); });
}

// Nothing is stored with guardar false, so the clock is never used for a backup.
Reevaluacion revisarReevaluacion(const QString& codigoComuna, bool todas, const QSqlDatabase& bd) {
    // The clock is read only by a store.
    const platform::RelojSistema reloj;
    return correr(codigoComuna, todas, false, reloj, bd, nullptr);
}

Reevaluacion reevaluar(const QString& codigoComuna, bool todas, const platform::Reloj& reloj,
                       const QSqlDatabase& bd, const Reevaluacion* confirmada) {
    return correr(codigoComuna, todas, true, reloj, bd, confirmada);
}

int ordenReevaluar(const OpcionesReevaluar& o, const platform::Reloj& reloj, QTextStream& salida,
                   QTextStream& errores, const QSqlDatabase& bd) {
    // Called without a confirmed review, so no comparison can stop it.
    const Reevaluacion r = reevaluar(o.comuna, o.todas, reloj, bd);
    if (!r.ok()) {
        errores << r.error << '\n';
        // Exit code 1 for an unknown commune, 2 for any other failure.
        return r.rechazada ? 1 : 2;
    }
    const QString comuna = QStringLiteral("%1 (%2)").arg(r.nombreComuna, r.comuna);
    // Nothing was read and nothing failed; the message depends on whether every project or only
    // the outdated ones were asked for.
    if (r.proyectos.isEmpty() && r.fallidos.isEmpty()) {
        salida << (o.todas ? QStringLiteral("La comuna %1 no tiene proyectos guardados; no "
                                            "cambió nada.\n")
                                 .arg(comuna)
                           : QStringLiteral("Los proyectos de %1 están calculados con los "
                                            "costos e indicadores vigentes; no cambió nada.\n")
                                 .arg(comuna));
        return 0;
    }
    for (const CambioProyecto& c : r.proyectos)
        if (c.cambia())
            salida << c.tramo() << QStringLiteral(": ") << c.textoCambios() << '\n';
    const qsizetype cambian = r.cambian();
    salida << QStringLiteral("%1: %2 proyectos reevaluados; %3 cambian y %4 quedan con las mismas "
                             "cifras.\n")
                  .arg(comuna)
                  .arg(r.proyectos.size())
                  .arg(cambian)
                  .arg(r.proyectos.size() - cambian);
    if (!r.fallidos.isEmpty()) {
        errores << QStringLiteral("No se pudieron reevaluar %1 proyectos; quedan como estaban:\n")
                       .arg(r.fallidos.size());
        for (const QString& f : r.fallidos)
            errores << f << '\n';
    }
    // The backup path is mentioned only when the backup step reported one.
    if (r.guardada)
        salida << (r.respaldo.isEmpty()
                       ? QStringLiteral("Guardado; números de proyecto y programación sin "
                                        "cambios.\n")
                       : QStringLiteral("Guardado; números de proyecto y programación sin "
                                        "cambios. Respaldo previo: %1\n")
                             .arg(QDir::toNativeSeparators(r.respaldo)));
    return 0;
}

QString ayudaReevaluar() {
    return QStringLiteral(
        "Reevaluación: cada proyecto guarda con qué costos unitarios y con qué tabla de\n"
        "indicadores se calculó. Si cambiaron, la lista de proyectos lo marca («calculado con\n"
        "costos anteriores») y «telpavidu reevaluar --comuna CODIGO» los evalúa de nuevo desde\n"
        "su encuesta guardada, con los costos e indicadores vigentes; --todas evalúa de nuevo\n"
        "todos los de la comuna. Los proyectos guardados antes de que se registrara esto no\n"
        "dicen con qué se calcularon y se reevalúan también. Escribe cada cambio de\n"
        "presupuesto, acción o B/C y los guarda en una sola transacción, después de un\n"
        "respaldo automático: conservan su número y su marca de programación. Un proyecto que\n"
        "ya no se puede evaluar se informa y queda como estaba.\n");
}

} // namespace survey
