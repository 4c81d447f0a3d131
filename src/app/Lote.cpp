/*
 * Runs a campaign file without a window, in three gated phases. First it reads and checks the
 * whole file, then it evaluates every section against the process connection. Only if both phases
 * pass does it optionally store all projects in one call and write one delimited line per section.
 * Each phase reports everything it found to `errores` before returning, so the user sees every
 * problem of that phase at once. The exit status is 2 when a file cannot be read or written, 1
 * when the input or storing is rejected, and 0 on success.
 */
#include "app/Lote.h"

#include "app/Module1.h"
#include "evaluation/Evaluacion.h"
#include "fields/TextoNumero.h"
#include "survey/Campana.h"
#include "survey/Guardado.h"

#include <QFile>
#include <QSaveFile>

namespace lote {

namespace {

// Both overloads format through fields::textoPlano; an absent optional gives an empty string, so
// the column stays blank instead of showing a zero.
QString numero(double v) {
    return fields::textoPlano(v);
}
QString numero(const std::optional<double>& v) {
    return v ? fields::textoPlano(*v) : QString();
}

// Column order here must match fila(); the idProyecto column is added only when storing, matching
// the id that evaluarCampana appends after fila().
QStringList cabecera(bool guardar) {
    QStringList c{
        QStringLiteral("linea"),       QStringLiteral("IndiceGr"),    QStringLiteral("C1"),
        QStringLiteral("C2"),          QStringLiteral("C3"),          QStringLiteral("P"),
        QStringLiteral("TMDA"),        QStringLiteral("VP"),          QStringLiteral("CasoTipo"),
        QStringLiteral("PolSugerida"), QStringLiteral("ReferidoPol"), QStringLiteral("BNA"),
        QStringLiteral("BC"),          QStringLiteral("TIR")};
    c << survey::kColumnasCantidades;
    c << QStringLiteral("Presupuesto") << QStringLiteral("CostosUnitarios");
    if (guardar)
        c << QStringLiteral("idProyecto");
    return c;
}

// Returns an empty list when the stored values cannot be derived; evaluarCampana only passes
// results whose valoresGuardados error was already checked to be empty.
QStringList fila(int linea, const evaluation::Resultado& r) {
    const survey::ValoresGuardados v = survey::valoresGuardados(r);
    if (!v.error.isEmpty())
        return {};
    QStringList f{QString::number(linea), numero(v.indiceGr), numero(v.c1),
                  numero(v.c2),           numero(v.c3),       numero(v.p),
                  numero(v.tmda),         numero(v.vp),       r.casoTipo,
                  r.polSugerida,          r.referidoPol,      numero(v.bna),
                  numero(v.bc),           numero(v.tir)};
    // Quantities follow kColumnasCantidades, the same list and order used by cabecera(), so header
    // and values line up.
    for (const QString& columna : survey::kColumnasCantidades)
        f << numero(v.cantidad(columna));
    f << numero(v.presupuesto) << r.nivelCostos;
    return f;
}

} // namespace

// Status 2 means a file could not be opened or written; 1 means the campaign, an evaluation or the
// storing was rejected; 0 means every section was evaluated and written.
int evaluarCampana(const Opciones& opciones, const platform::Reloj& reloj, QTextStream& salida,
                   QTextStream& errores) {
    QFile archivo(opciones.archivo);
    if (!archivo.open(QIODevice::ReadOnly)) {
        errores << QStringLiteral("No se puede leer el archivo «%1»: %2\n")
                       .arg(opciones.archivo, archivo.errorString());
        return 2;
    }
    // All reading problems are printed before giving up, so one run lists every line to correct.
    const campana::Lectura lectura = campana::leer(archivo.readAll());
    for (const campana::Problema& p : lectura.problemas)
        errores << p.texto() << '\n';
    if (!lectura.problemas.isEmpty()) {
        errores << QStringLiteral("No se evaluó ni guardó nada: corrija las %1 observaciones.\n")
                       .arg(lectura.problemas.size());
        return 1;
    }

    // Every section is evaluated before anything is stored, so one failure stores nothing.
    QSqlDatabase bd = Module1::conexion();
    QList<survey::SeccionEvaluada> evaluadas;
    evaluadas.reserve(lectura.secciones.size());
    QStringList fallas;
    // A single Memoria is passed to every evaluar call of this run.
    evaluation::Memoria memoria;
    for (const campana::Seccion& s : lectura.secciones) {
        evaluation::Evaluacion ev =
            evaluation::evaluar(s.registro, s.registro.idOficial, bd, &memoria);
        // A result that evaluated but whose stored values cannot be derived also counts as a
        // failure, so guardarProyectos never receives it.
        if (ev.ok() && ev.error.isEmpty())
            ev.error = survey::valoresGuardados(*ev.resultado).error;
        if (ev.ok() && ev.error.isEmpty())
            evaluadas.append({s.registro, std::move(*ev.resultado)});
        else
            fallas << QStringLiteral("línea %1: %2").arg(s.linea).arg(ev.error);
    }
    for (const QString& f : fallas)
        errores << f << '\n';
    if (!fallas.isEmpty()) {
        errores << QStringLiteral("No se guardó nada: %1 tramos no se pudieron evaluar.\n")
                       .arg(fallas.size());
        return 1;
    }

    // When filled, ids is index-aligned with evaluadas; it is read as ids.at(i) in the output
    // loop.
    QList<qint64> ids;
    if (opciones.guardar) {
        const survey::GuardadoLote guardado = survey::guardarProyectos(evaluadas, reloj, bd);
        if (!guardado.ok()) {
            errores << QStringLiteral("No se guardó nada: %1\n").arg(guardado.error);
            return 1;
        }
        ids = guardado.ids;
    }

    QString texto = campana::unirLinea(cabecera(opciones.guardar)) + QLatin1Char('\n');
    for (qsizetype i = 0; i < evaluadas.size(); ++i) {
        // Index i is valid in lectura.secciones because any failed section has already returned,
        // so evaluadas holds every section in the same order.
        QStringList f = fila(lectura.secciones.at(i).linea, evaluadas.at(i).resultado);
        if (opciones.guardar)
            f << QString::number(ids.at(i));
        texto += campana::unirLinea(f) + QLatin1Char('\n');
    }
    if (opciones.salida.isEmpty()) {
        salida << texto;
        salida.flush();
    } else {
        // QSaveFile only replaces the destination on commit(), so a failed open, write or commit
        // leaves any existing file as it was.
        QSaveFile destino(opciones.salida);
        if (!destino.open(QIODevice::WriteOnly) || destino.write(texto.toUtf8()) < 0 ||
            !destino.commit()) {
            errores << QStringLiteral("No se pudo escribir «%1»: %2\n")
                           .arg(opciones.salida, destino.errorString());
            return 2;
        }
    }
    // The summary goes to `errores`, keeping `salida` or the output file to the header and data
    // lines alone.
    errores << QStringLiteral("%1 tramos evaluados%2.\n")
                   .arg(evaluadas.size())
                   .arg(opciones.guardar ? QStringLiteral(" y guardados") : QString());
    return 0;
}

} // namespace lote
