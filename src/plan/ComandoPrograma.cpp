/*
 * Runs the command-line programme choice. The options are checked in a fixed order, the commune's
 * name is looked up, and its projects are loaded for one year or for all years. The projects are
 * then chosen by B/C or by the optimal selection and written as a CSV listing with a summary line.
 * With guardar, the programming is stored after the listing is completed and before it is
 * published. Refused input returns 1 or 2 with a Spanish message on errores, and 0 means the
 * listing was published.
 */
#include "plan/ComandoPrograma.h"

#include "db/Consulta.h"
#include "fields/TextoNumero.h"
#include "formats/Csv.h"
#include "plan/DatosGraficos.h"
#include "plan/PlanInversion.h"
#include "plan/Seleccion.h"
#include "survey/Campana.h"
#include "survey/SalidaCampana.h"

namespace plan {

// Returns the value fields::leer reads under the kMonto rules, or nothing when those rules refuse
// the text; the caller refuses zero and negative budgets separately.
std::optional<double> leerPresupuesto(const QString& texto) {
    return fields::leer(texto, fields::kMonto).valor;
}

QString ayudaPrograma() {
    return QStringLiteral(
        "Programa bajo un presupuesto: el beneficio neto estimado de un proyecto es\n"
        "(B/C - 1) x Presupuesto. Un proyecto sin B/C, con B/C no mayor que 1 o sin presupuesto\n"
        "no se elige nunca. --metodo bc toma los proyectos de mayor a menor B/C (a igual B/C, el\n"
        "más barato y luego el de menor número) saltando los que ya no caben; --metodo optimo\n"
        "(por omisión) elige el conjunto de mayor beneficio neto total que cabe, y el resumen\n"
        "dice si el óptimo quedó probado. La orden elige entre los proyectos de la comuna del año\n"
        "de postulación --ano (por omisión, el actual); cada año tiene su programa.\n"
        "Ejemplo: con 100 UF, A (60 UF, B/C 2,0) y B, C (50 UF cada uno, B/C 1,9), por B/C se\n"
        "elige A (60 UF de beneficio neto); la selección óptima elige B y C (90 UF).\n"
        "  telpavidu programa --comuna 13101 --presupuesto 12.345,6 --salida programa.csv\n"
        "Salida: idProyecto;CalleCalz;IdentifCalz;InicioTramo;FinTramo;Presupuesto;BC;\n"
        "BeneficioNeto;Acumulado, en orden de B/C, y una línea de resumen. Con --guardar la\n"
        "programación de la comuna en ese año queda exactamente en los proyectos elegidos; la\n"
        "de los otros años no cambia.\n");
}

int programaComunal(const OpcionesPrograma& o, QTextStream& salida, QTextStream& errores,
                    const QSqlDatabase& bd) {
    // A missing commune or budget returns 2, while an unknown method or an unreadable budget below
    // returns 1.
    if (o.comuna.isEmpty() || o.presupuesto.isEmpty()) {
        errores << QStringLiteral("Indique la comuna y el presupuesto: telpavidu programa "
                                  "--comuna CODIGO --presupuesto UF\n");
        return 2;
    }
    if (o.metodo != QLatin1String("bc") && o.metodo != QLatin1String("optimo")) {
        errores << QStringLiteral("Método desconocido «%1»: use --metodo bc o --metodo optimo.\n")
                       .arg(o.metodo);
        return 1;
    }
    const std::optional<double> presupuesto = leerPresupuesto(o.presupuesto);
    if (!presupuesto) {
        errores << QStringLiteral("Presupuesto no válido «%1»: escriba las UF con coma decimal y a "
                                  "lo más dos decimales, por ejemplo 12.345,67 o 12345,67.\n")
                       .arg(o.presupuesto);
        return 1;
    }
    // Zero is refused here as well, so the choice never runs on an empty budget.
    if (*presupuesto <= 0) {
        errores << QStringLiteral("El presupuesto disponible debe ser mayor que cero.\n");
        return 1;
    }

    // The output path is checked before any database read. It stays empty for standard output, and
    // its value is later moved into SalidaCampana to decide where the listing goes.
    std::optional<platform::SalidaPermitida> permitida;
    if (!o.salida.isEmpty()) {
        QString rechazo;
        permitida = platform::permitirSalida(o.salida, {}, &rechazo);
        if (!permitida) {
            errores << rechazo << '\n';
            return 2;
        }
    }

    db::Consulta q(bd, QStringLiteral("SELECT NombreComuna FROM Comunas WHERE idOficial = ?"));
    // hay is false both when the query fails and when no row matches; ok() tells the two apart, so
    // a database failure returns 2 and an unknown code returns 1.
    const bool hay = q.ejecutar({o.comuna}) && q.siguiente();
    if (!q.ok()) {
        errores << QStringLiteral("No se pudo leer la base de datos: %1\n").arg(q.error());
        return 2;
    }
    if (!hay) {
        errores << QStringLiteral("No hay una comuna con el código «%1».\n").arg(o.comuna);
        return 1;
    }
    const QString nombre = q.valor(0).toString();
    // Ends the lookup before the programme query runs on the same connection.
    q.terminar();

    std::optional<int> ano;
    if (!o.ano.isEmpty()) {
        bool numero = false;
        ano = o.ano.toInt(&numero);
        // The year is checked only after the commune is found, so an unknown commune is reported
        // first; an empty --ano leaves ano unset and every year's projects are read.
        if (!numero || *ano < 2000 || *ano > 2100) {
            errores
                << QStringLiteral("--ano debe ser un año de cuatro cifras, no «%1».\n").arg(o.ano);
            return 1;
        }
    }
    const Lectura<FilaPrograma> lectura = leerProgramaComunal(nombre, bd, ano);
    if (!lectura.ok()) {
        errores << lectura.error << '\n';
        return 2;
    }
    if (lectura.filas.isEmpty()) {
        errores << QStringLiteral("La comuna %1 (%2) no tiene proyectos guardados%3.\n")
                       .arg(nombre, o.comuna,
                            ano ? QStringLiteral(" del año %1").arg(*ano) : QString());
        return 1;
    }

    // ps keeps the order of lectura.filas, so index i names the same project in both. The B/C
    // result is always computed because the optimal summary also receives it.
    const std::vector<seleccion::Proyecto> ps = graficos::proyectos(lectura.filas);
    const seleccion::Resultado bc = seleccion::porBC(ps, *presupuesto);
    const seleccion::Resultado r =
        o.metodo == QLatin1String("bc") ? bc : seleccion::optima(ps, *presupuesto);

    // Projects that can never be chosen are named on errores rather than in the CSV.
    QStringList noElegibles;
    for (std::size_t i = 0; i < ps.size(); ++i)
        if (seleccion::elegibilidad(ps[i]) != seleccion::Elegibilidad::Elegible)
            noElegibles << QString::number(ps[i].idProyecto);
    if (!noElegibles.isEmpty())
        errores << QStringLiteral("No elegibles (sin B/C, B/C no mayor que 1 o sin presupuesto), "
                                  "proyectos N° %1.\n")
                       .arg(noElegibles.join(QStringLiteral(", ")));

    QString texto = QStringLiteral("idProyecto;CalleCalz;IdentifCalz;InicioTramo;FinTramo;"
                                   "Presupuesto;BC;BeneficioNeto;Acumulado\n");
    qint64 acumulado = 0;
    // Rows follow ordenBC rather than list order, and only chosen ones are written. Acumulado is
    // the running sum of integer costs: chosen costs 60 and 40 give 60, then 100.
    for (std::size_t i : seleccion::ordenBC(ps)) {
        if (!r.elegido[i])
            continue;
        const FilaPrograma& f = lectura.filas.at(qsizetype(i));
        acumulado += seleccion::costoEntero(ps[i]);
        // BeneficioNeto is rounded to two decimals before formatting: 59,996 becomes round(5999,6)
        // = 6000, then 60.
        texto += formatos::lineaCsv(
                     {QString::number(f.idProyecto), f.calle, f.calzada, f.desde, f.hasta,
                      QString::number(seleccion::costoEntero(ps[i])), fields::textoPlano(*f.bc),
                      fields::textoPlano(std::round(seleccion::beneficioNeto(ps[i]) * 100) / 100),
                      QString::number(acumulado)}) +
                 QLatin1Char('\n');
    }
    // The summary names the method. Only the optimal selection also gets the B/C result; for bc a
    // null pointer is passed.
    texto +=
        QStringLiteral("%1 (%2): ")
            .arg(nombre, o.metodo == QLatin1String("bc") ? QStringLiteral("por B/C")
                                                         : QStringLiteral("selección óptima")) +
        seleccion::textoResumen(r, *presupuesto, o.metodo == QLatin1String("bc") ? nullptr : &bc) +
        QLatin1Char('\n');

    // The listing is complete on disk before the store, and named only after it: a failed
    // store leaves no listing of a programme that was not stored.
    campana::SalidaCampana destino(std::move(permitida), salida);
    if (!destino.abrir() || !destino.escribir(texto) || !destino.completar()) {
        errores << destino.error() << '\n';
        return 2;
    }
    // Every project read is sent with its chosen flag, not only the chosen ones.
    if (o.guardar) {
        QList<Marca> marcas;
        for (std::size_t i = 0; i < ps.size(); ++i)
            marcas.append({ps[i].idProyecto, bool(r.elegido[i])});
        const QString error = guardarProgramacion(marcas, bd);
        if (!error.isEmpty()) {
            errores << error << '\n';
            return 2;
        }
        // The confirmation goes to errores, so the standard output carries only the listing; a
        // single project takes the singular wording.
        errores << QStringLiteral("Programación de %1%2 guardada: %3.\n")
                       .arg(nombre, ano ? QStringLiteral(" %1").arg(*ano) : QString(),
                            r.cantidad == 1 ? QStringLiteral("1 proyecto incluido")
                                            : QStringLiteral("%1 proyectos incluidos")
                                                  .arg(fields::textoAgrupado(double(r.cantidad))));
    }
    // Without guardar, publishing follows completing directly; a failure here still returns 2 with
    // its message.
    if (!destino.publicar()) {
        errores << destino.error() << '\n';
        return 2;
    }
    return 0;
}

} // namespace plan
