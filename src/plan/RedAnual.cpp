/*
 * Reads road-section inspections from the database through joined queries and turns them into a
 * yearly picture of the network, written as CSV text or as an xlsx workbook. `leer` runs one
 * parameterised query and maps each row to an `Inspeccion` with `leerFila` or the narrower
 * `leerFilaRed`, giving back either every row or none plus an error. `calcular` takes those
 * inspections and builds one `EstadoAno` per distinct application year. For each year, every
 * section is represented by its latest inspection up to that year, summed by pavement, condition
 * class of P and action, alongside that year's programmed and pending budgets and the works
 * executed. The text and workbook writers only format an `EstadoRed` or a list of inspections, and
 * `escribirCsvOLibro` picks one of them by the output path.
 */
#include "plan/RedAnual.h"

#include "db/Consulta.h"
#include "fields/TextoNumero.h"
#include "formats/Csv.h"
#include "formats/LibroXlsx.h"
#include "platform/Salidas.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace plan::red {

namespace {

// Lower bounds of the classes above the first; the evaluation's typical cases cut P there.
constexpr std::array<double, kClases - 1> kLimites{1.5, 2.0, 2.5, 3.0};

// Group names used by `calcular` for inspections whose pavement or action text is empty, so they
// still get a row of their own.
const QString kSinDato = QStringLiteral("Sin dato");
const QString kSinResultado = QStringLiteral("Sin resultado");

// The columns every reading takes, in the order `leerFila` reads them.
const QString kColumnas = QStringLiteral(
    "SELECT t.idProyecto, t.idTramo, t.CalleCalz, t.IdentifCalz, t.InicioTramo, t.FinTramo,"
    " t.AnoPostulacion, t.FechaInspeccion, t.TipoPav, t.LargTramo, t.AnchoTramo,"
    " p.IndiceGr, p.C1, p.C2, p.C3, p.P, r.PolMantenc, r.Presupuesto, r.InclProgram,"
    " e.Ano, e.CostoReal"
    " FROM InformacionTerreno t"
    " LEFT JOIN InformacionProcesada p ON p.idProyecto = t.idProyecto"
    " LEFT JOIN ResultProcesam r ON r.idProyecto = t.idProyecto AND r.Seleccionado = 1"
    " LEFT JOIN Ejecuciones e ON e.idProyecto = t.idProyecto");
// Groups the history by section and puts each section's inspections in date order, with the
// project number breaking ties on the same date.
const QString kOrden = QStringLiteral(" ORDER BY t.idTramo, t.FechaInspeccion, t.idProyecto");

// A SQL NULL, which the left joins give when a project has no processed data or result, becomes an
// empty optional rather than 0; text that does not convert to a number is empty too.
std::optional<double> numero(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// "yyyy-MM-dd" read by hand: a formatted parse of every row costs more than the query.
QDate fechaIso(const QString& s) {
    // Anything that is not exactly ten characters with dashes at positions 4 and 7 gives a null
    // QDate. "2021-03-05" becomes QDate(2021, 3, 5), while an impossible day such as month 13
    // still gives an invalid date from the QDate constructor.
    if (s.size() != 10 || s.at(4) != u'-' || s.at(7) != u'-')
        return {};
    return QDate(QStringView(s).mid(0, 4).toInt(), QStringView(s).mid(5, 2).toInt(),
                 QStringView(s).mid(8, 2).toInt());
}

// The indexes must follow the column order of `kColumnas`. Numbers that may come from a left join
// go through `numero`, so a missing value stays distinct from zero.
Inspeccion leerFila(const db::Consulta& q) {
    Inspeccion i;
    i.idProyecto = q.valor(0).toLongLong();
    i.idTramo = q.valor(1).toLongLong();
    i.calle = q.valor(2).toString();
    i.calzada = q.valor(3).toString();
    i.desde = q.valor(4).toString();
    i.hasta = q.valor(5).toString();
    i.ano = q.valor(6).toInt();
    i.fecha = fechaIso(q.valor(7).toString());
    i.pavimento = q.valor(8).toString();
    i.largo = q.valor(9).toDouble();
    i.ancho = q.valor(10).toDouble();
    i.indiceGr = numero(q.valor(11));
    i.c1 = numero(q.valor(12));
    i.c2 = numero(q.valor(13));
    i.c3 = numero(q.valor(14));
    i.p = numero(q.valor(15));
    i.accion = q.valor(16).toString();
    i.presupuesto = numero(q.valor(17));
    i.programado = q.valor(18).toBool();
    // Only a project with a row in Ejecuciones gets an execution year; otherwise `anoEjecucion`
    // stays empty.
    if (!q.valor(19).isNull())
        i.anoEjecucion = q.valor(19).toInt();
    i.costoReal = numero(q.valor(20));
    return i;
}

// What the report needs and no more: a commune's 50 000 inspections are read in a fraction of
// the time the history's columns would take.
const QString kColumnasRed = QStringLiteral(
    "SELECT t.idProyecto, t.idTramo, t.AnoPostulacion, t.FechaInspeccion, t.TipoPav,"
    " t.LargTramo, t.AnchoTramo, p.P, r.PolMantenc, r.Presupuesto, r.InclProgram, e.Ano,"
    " e.CostoReal"
    " FROM InformacionTerreno t"
    " LEFT JOIN InformacionProcesada p ON p.idProyecto = t.idProyecto"
    " LEFT JOIN ResultProcesam r ON r.idProyecto = t.idProyecto AND r.Seleccionado = 1"
    " LEFT JOIN Ejecuciones e ON e.idProyecto = t.idProyecto"
    " WHERE t.idOficial = ?");

// Same mapping as `leerFila`, but with the indexes of `kColumnasRed`. Street, carriageway, bounds,
// IGr and C1 to C3 keep their defaults because the report never reads them.
Inspeccion leerFilaRed(const db::Consulta& q) {
    Inspeccion i;
    i.idProyecto = q.valor(0).toLongLong();
    i.idTramo = q.valor(1).toLongLong();
    i.ano = q.valor(2).toInt();
    i.fecha = fechaIso(q.valor(3).toString());
    i.pavimento = q.valor(4).toString();
    i.largo = q.valor(5).toDouble();
    i.ancho = q.valor(6).toDouble();
    i.p = numero(q.valor(7));
    i.accion = q.valor(8).toString();
    i.presupuesto = numero(q.valor(9));
    i.programado = q.valor(10).toBool();
    if (!q.valor(11).isNull())
        i.anoEjecucion = q.valor(11).toInt();
    i.costoReal = numero(q.valor(12));
    return i;
}

// Binds the single value `valor` and maps each row with `fila`. When `q.ok()` reports a failure,
// whether at execution or part way through the rows, the rows already read are dropped and the
// driver's message goes into `error`. The caller therefore gets either a complete list or an empty
// one with a reason.
Lectura<Inspeccion> leer(const QString& sql, const QVariant& valor,
                         Inspeccion (*fila)(const db::Consulta&), const QSqlDatabase& bd) {
    Lectura<Inspeccion> r;
    db::Consulta q(bd, sql);
    if (q.ejecutar({valor}))
        while (q.siguiente())
            r.filas.append(fila(q));
    if (!q.ok()) {
        r.filas.clear();
        r.error = QStringLiteral("No se pudieron leer las inspecciones de la base de datos: %1")
                      .arg(q.error());
    }
    return r;
}

// One more section for the group, with its length and its area as `Inspeccion::area` computes it.
void sumar(Parte& parte, const Inspeccion& i) {
    ++parte.tramos;
    parte.largo += i.largo;
    parte.area += i.area();
}

// QMap walks its keys in ascending order, so the groups come out sorted by name. The key is copied
// into `nombre` because the values built by `sumar` carry no name.
QList<Parte> ordenadas(const QMap<QString, Parte>& partes) {
    QList<Parte> r;
    for (auto it = partes.cbegin(); it != partes.cend(); ++it) {
        r.append(it.value());
        r.last().nombre = it.key();
    }
    return r;
}

// Rounds to two decimals before writing: 1520.456 becomes 152045.6, rounds to 152046 and is
// written as 1520.46.
QString plano(double v) {
    return fields::textoPlano(std::round(v * 100) / 100);
}

QString opcional(const std::optional<double>& v) {
    return v ? fields::textoPlano(*v) : QString();
}

// A share between 0 and 1 becomes a percentage with one decimal: 0.12345 becomes 123.45, rounds to
// 123 and is written as 12.3.
QString porcentaje(double participacion) {
    return fields::textoPlano(std::round(participacion * 1000) / 10);
}

} // namespace

int claseDeP(double p) {
    int c = 0;
    while (c < kClases - 1 && p >= kLimites[std::size_t(c)])
        ++c;
    return c;
}

// A class outside 0 to kClases - 1 gets an empty name.
QString nombreClase(int clase) {
    static const std::array<QString, kClases> nombres{
        QStringLiteral("Muy malo"), QStringLiteral("Malo"), QStringLiteral("Regular"),
        QStringLiteral("Bueno"), QStringLiteral("Muy bueno")};
    return clase >= 0 && clase < kClases ? nombres[std::size_t(clase)] : QString();
}

// Class c runs from bound c - 1 up to bound c; for example, class 2 is "2.0 a 2.5". Classes at or
// below 0, and at or above the last, get the open-ended texts.
QString rangoClase(int clase) {
    if (clase <= 0)
        return QStringLiteral("menor que %1").arg(fields::textoUnDecimal(kLimites.front()));
    if (clase >= kClases - 1)
        return QStringLiteral("%1 o más").arg(fields::textoUnDecimal(kLimites.back()));
    return QStringLiteral("%1 a %2").arg(fields::textoUnDecimal(kLimites[std::size_t(clase - 1)]),
                                         fields::textoUnDecimal(kLimites[std::size_t(clase)]));
}

// Every inspection of one section, in date order, with all columns.
Lectura<Inspeccion> leerHistorial(qint64 idTramo, const QSqlDatabase& bd) {
    return leer(kColumnas + QStringLiteral(" WHERE t.idTramo = ?") + kOrden, idTramo, &leerFila,
                bd);
}

// Every inspection of the commune with all columns, grouped by section and in date order.
Lectura<Inspeccion> leerInspecciones(const QString& idOficial, const QSqlDatabase& bd) {
    return leer(kColumnas + QStringLiteral(" WHERE t.idOficial = ?") + kOrden, idOficial, &leerFila,
                bd);
}

// No ORDER BY here, because `calcular` sorts the rows itself.
Lectura<Inspeccion> leerParaRed(const QString& idOficial, const QSqlDatabase& bd) {
    return leer(kColumnasRed, idOficial, &leerFilaRed, bd);
}

// Returns 0 when the project has no row or the query fails.
qint64 tramoDeProyecto(qint64 idProyecto, const QSqlDatabase& bd) {
    db::Consulta q(bd, QStringLiteral("SELECT idTramo FROM InformacionTerreno"
                                      " WHERE idProyecto = ?"));
    if (q.ejecutar({idProyecto}) && q.siguiente())
        return q.valor(0).toLongLong();
    return 0;
}

// Linear search over the computed years; nullptr when that year has no inspections.
const EstadoAno* EstadoRed::ano(int a) const {
    for (const EstadoAno& e : anos)
        if (e.ano == a)
            return &e;
    return nullptr;
}

EstadoRed calcular(QList<Inspeccion> inspecciones) {
    // A project without a section stands for a section of its own.
    const auto tramo = [](const Inspeccion& i) {
        return i.idTramo > 0 ? i.idTramo : -i.idProyecto;
    };
    // The grouping loop below needs each section's inspections to be contiguous and in date order.
    // Without this sort, a section would be split into several groups and counted more than once.
    std::sort(inspecciones.begin(), inspecciones.end(),
              [&](const Inspeccion& a, const Inspeccion& b) {
                  return std::tuple(tramo(a), a.fecha, a.idProyecto) <
                         std::tuple(tramo(b), b.fecha, b.idProyecto);
              });
    // Only positive application years make a year of the report; sorting and `std::unique` leave
    // each year once, in ascending order.
    QList<int> anos;
    for (const Inspeccion& i : inspecciones)
        if (i.ano > 0)
            anos.append(i.ano);
    std::sort(anos.begin(), anos.end());
    anos.erase(std::unique(anos.begin(), anos.end()), anos.end());

    EstadoRed r;
    for (const int ano : anos) {
        EstadoAno e;
        e.ano = ano;
        QMap<QString, Parte> pavimentos;
        QMap<QString, Parte> acciones;
        // Walks the sorted list one section at a time, from `desde` up to just before `hasta`. The
        // last inspection in date order whose year is set and not after `ano` becomes `vigente`.
        // For example, a section inspected in 2019 and 2021 counts with its 2019 inspection for
        // 2020, and is skipped for 2018.
        for (qsizetype desde = 0; desde < inspecciones.size();) {
            qsizetype hasta = desde;
            const Inspeccion* vigente = nullptr;
            while (hasta < inspecciones.size() &&
                   tramo(inspecciones.at(hasta)) == tramo(inspecciones.at(desde))) {
                const Inspeccion& i = inspecciones.at(hasta++);
                if (i.ano > 0 && i.ano <= ano)
                    vigente = &i;
            }
            desde = hasta;
            if (!vigente)
                continue;
            const Inspeccion& i = *vigente;
            sumar(e.total, i);
            sumar(pavimentos[i.pavimento.isEmpty() ? kSinDato : i.pavimento], i);
            // Inspections without P go to `sinP`; the others go to the class of their P.
            sumar(i.p ? e.porClase[std::size_t(claseDeP(*i.p))] : e.sinP, i);
            sumar(acciones[i.accion.isEmpty() ? kSinResultado : i.accion], i);
            // Budgets count only for sections whose current inspection is from this very year and
            // has a positive budget. A section carried over from an earlier inspection adds
            // nothing to the year's programme.
            if (i.ano == ano && i.presupuesto && *i.presupuesto > 0) {
                if (i.programado) {
                    ++e.programados;
                    e.programadoUF += *i.presupuesto;
                } else {
                    ++e.pendientes;
                    e.pendienteUF += *i.presupuesto;
                }
            }
        }
        // Executed works are counted over every inspection, not only the current ones, by the year
        // of execution; a missing real cost adds 0.
        for (const Inspeccion& i : inspecciones)
            if (i.anoEjecucion == ano) {
                ++e.ejecutadas;
                e.costoRealUF += i.costoReal.value_or(0);
            }
        e.total.nombre = QStringLiteral("Total");
        e.porPavimento = ordenadas(pavimentos);
        e.porAccion = ordenadas(acciones);
        e.sinP.nombre = QStringLiteral("Sin P");
        for (int c = 0; c < kClases; ++c)
            e.porClase[std::size_t(c)].nombre = nombreClase(c);
        // Share of the network's total length; 0 when the total length is 0, so an empty year
        // divides by nothing. The total itself gets 1 whenever it has length.
        const auto partir = [&](Parte& p) {
            p.participacion = e.total.largo > 0 ? p.largo / e.total.largo : 0;
        };
        partir(e.total);
        partir(e.sinP);
        for (Parte& p : e.porPavimento)
            partir(p);
        for (Parte& p : e.porClase)
            partir(p);
        for (Parte& p : e.porAccion)
            partir(p);
        r.anos.append(std::move(e));
    }
    return r;
}

// A `soloAno` of 0 writes every year. Group rows leave the UF cell empty, while the three money
// rows repeat the group as the name and fill only the count and UF. Condition classes are always
// written, but "Sin P" only when it has sections.
QString textoCsvRed(const EstadoRed& e, int soloAno) {
    QString t = QStringLiteral("Ano;Grupo;Nombre;Tramos;Largo;Area;Porcentaje;UF\n");
    for (const EstadoAno& a : e.anos) {
        if (soloAno != 0 && a.ano != soloAno)
            continue;
        const QString ano = QString::number(a.ano);
        const auto parte = [&](const QString& grupo, const Parte& p) {
            t += formatos::lineaCsv({ano,
                                     grupo,
                                     p.nombre,
                                     QString::number(p.tramos),
                                     plano(p.largo),
                                     plano(p.area),
                                     porcentaje(p.participacion),
                                     {}}) +
                 u'\n';
        };
        const auto monto = [&](const QString& grupo, int cantidad, double uf) {
            t += formatos::lineaCsv(
                     {ano, grupo, grupo, QString::number(cantidad), {}, {}, {}, plano(uf)}) +
                 u'\n';
        };
        parte(QStringLiteral("Red"), a.total);
        for (const Parte& p : a.porPavimento)
            parte(QStringLiteral("Pavimento"), p);
        for (const Parte& p : a.porClase)
            parte(QStringLiteral("Condicion"), p);
        if (a.sinP.tramos > 0)
            parte(QStringLiteral("Condicion"), a.sinP);
        for (const Parte& p : a.porAccion)
            parte(QStringLiteral("Accion"), p);
        monto(QStringLiteral("Programado"), a.programados, a.programadoUF);
        monto(QStringLiteral("Pendiente"), a.pendientes, a.pendienteUF);
        monto(QStringLiteral("Ejecutado"), a.ejecutadas, a.costoRealUF);
    }
    return t;
}

namespace {

// Header of `textoCsvInspecciones`; its order must match the fields of each line written there.
const QStringList kColumnasInspeccion{QStringLiteral("idTramo"),
                                      QStringLiteral("CalleCalz"),
                                      QStringLiteral("IdentifCalz"),
                                      QStringLiteral("InicioTramo"),
                                      QStringLiteral("FinTramo"),
                                      QStringLiteral("idProyecto"),
                                      QStringLiteral("AnoPostulacion"),
                                      QStringLiteral("FechaInspeccion"),
                                      QStringLiteral("TipoPav"),
                                      QStringLiteral("LargTramo"),
                                      QStringLiteral("AnchoTramo"),
                                      QStringLiteral("IndiceGr"),
                                      QStringLiteral("C1"),
                                      QStringLiteral("C2"),
                                      QStringLiteral("C3"),
                                      QStringLiteral("P"),
                                      QStringLiteral("Condicion"),
                                      QStringLiteral("Accion"),
                                      QStringLiteral("Presupuesto"),
                                      QStringLiteral("Programado"),
                                      QStringLiteral("AnoEjecucion"),
                                      QStringLiteral("CostoReal")};

// Empty when the inspection has no P.
QString textoCondicion(const Inspeccion& i) {
    return i.p ? nombreClase(claseDeP(*i.p)) : QString();
}

} // namespace

// An unset year, an empty optional or an invalid date gives an empty cell. The programmed flag is
// written as "Sí" or "No".
QString textoCsvInspecciones(const QList<Inspeccion>& inspecciones) {
    QString t = kColumnasInspeccion.join(u';') + u'\n';
    for (const Inspeccion& i : inspecciones)
        t += formatos::lineaCsv({QString::number(i.idTramo),
                                 i.calle,
                                 i.calzada,
                                 i.desde,
                                 i.hasta,
                                 QString::number(i.idProyecto),
                                 i.ano > 0 ? QString::number(i.ano) : QString(),
                                 i.fecha.toString(Qt::ISODate),
                                 i.pavimento,
                                 fields::textoPlano(i.largo),
                                 fields::textoPlano(i.ancho),
                                 opcional(i.indiceGr),
                                 opcional(i.c1),
                                 opcional(i.c2),
                                 opcional(i.c3),
                                 opcional(i.p),
                                 textoCondicion(i),
                                 i.accion,
                                 opcional(i.presupuesto),
                                 i.programado ? QStringLiteral("Sí") : QStringLiteral("No"),
                                 i.anoEjecucion ? QString::number(*i.anoEjecucion) : QString(),
                                 opcional(i.costoReal)}) +
             u'\n';
    return t;
}

// A year of 0 shows the last computed year, which is the latest because `calcular` builds them in
// ascending order. A year with no data gives a null `elegido`, and the first sheet then holds only
// a notice.
void llenarLibroRed(formatos::LibroXlsx& libro, const EstadoRed& e, const QString& comuna, int ano,
                    const QDate& emision) {
    using Estilo = formatos::LibroXlsx::Estilo;
    const EstadoAno* elegido =
        ano != 0 ? e.ano(ano) : (e.anos.isEmpty() ? nullptr : &e.anos.last());
    const int hoja = libro.agregarHoja(QStringLiteral("Estado de la red"));
    // Column 1 holds names. Columns 2 to 6 use thousands format, except column 5, the percentage,
    // which uses decimal format.
    libro.columna(hoja, 1, 34);
    for (int c = 2; c <= 6; ++c)
        libro.columna(hoja, c, 15, c == 5 ? Estilo::Decimal : Estilo::Miles);
    libro.texto(hoja, {1, 1},
                QStringLiteral("ESTADO DE LA RED VIAL %1 — AÑO %2")
                    .arg(comuna.toUpper(), elegido ? QString::number(elegido->ano) : QString()),
                Estilo::Titulo);
    libro.texto(hoja, {2, 1},
                QStringLiteral("Cada tramo con su última inspección hasta ese año. Emitido el %1.")
                    .arg(emision.toString(QStringLiteral("dd-MM-yyyy"))));
    // Rows 1 and 2 hold the title and the note, and row 3 stays blank. Each `encabezado` and
    // `parte` call writes at `fila` and moves it down one row.
    int fila = 4;
    const auto encabezado = [&](const QString& primera) {
        const QStringList cols{primera,
                               QStringLiteral("Tramos"),
                               QStringLiteral("Largo (m)"),
                               QStringLiteral("Área (m²)"),
                               QStringLiteral("% del largo"),
                               QStringLiteral("UF")};
        for (int c = 0; c < cols.size(); ++c)
            libro.texto(hoja, {fila, c + 1}, cols.at(c), Estilo::Encabezado);
        ++fila;
    };
    const auto parte = [&](const Parte& p) {
        libro.texto(hoja, {fila, 1}, p.nombre, Estilo::Texto);
        libro.numero(hoja, {fila, 2}, p.tramos, Estilo::Miles);
        libro.numero(hoja, {fila, 3}, p.largo, Estilo::Miles);
        libro.numero(hoja, {fila, 4}, p.area, Estilo::Miles);
        // The share is stored as 0 to 1 and shown here as a percentage.
        libro.numero(hoja, {fila, 5}, p.participacion * 100, Estilo::Decimal);
        ++fila;
    };
    if (elegido) {
        encabezado(QStringLiteral("Pavimento"));
        for (const Parte& p : elegido->porPavimento)
            parte(p);
        parte(elegido->total);
        // A blank row separates each block from the next.
        ++fila;
        encabezado(QStringLiteral("Condición (índice P)"));
        for (int c = 0; c < kClases; ++c) {
            Parte p = elegido->porClase[std::size_t(c)];
            p.nombre += QStringLiteral(" (%1)").arg(rangoClase(c));
            parte(p);
        }
        if (elegido->sinP.tramos > 0)
            parte(elegido->sinP);
        ++fila;
        encabezado(QStringLiteral("Acción"));
        for (const Parte& p : elegido->porAccion)
            parte(p);
        ++fila;
        encabezado(QStringLiteral("Proyectos del año"));
        // Money rows fill only the count in column 2 and the UF in column 6, leaving the length,
        // area and share columns empty.
        const auto monto = [&](const QString& nombre, int n, double uf) {
            libro.texto(hoja, {fila, 1}, nombre, Estilo::Texto);
            libro.numero(hoja, {fila, 2}, n, Estilo::Miles);
            libro.numero(hoja, {fila, 6}, uf, Estilo::Miles);
            ++fila;
        };
        monto(QStringLiteral("Programados"), elegido->programados, elegido->programadoUF);
        monto(QStringLiteral("Pendientes, sin programar"), elegido->pendientes,
              elegido->pendienteUF);
        monto(QStringLiteral("Obras ejecutadas (costo real)"), elegido->ejecutadas,
              elegido->costoRealUF);
    } else {
        libro.texto(hoja, {fila, 1}, QStringLiteral("La comuna no tiene inspecciones de ese año."));
    }
    libro.inmovilizarHasta(hoja, 3);

    // The years side by side: the length in each condition class, then the money.
    const int anos = libro.agregarHoja(QStringLiteral("Por año"));
    libro.columna(anos, 1, 34);
    libro.texto(anos, {1, 1},
                QStringLiteral("ESTADO DE LA RED VIAL %1 POR AÑO").arg(comuna.toUpper()),
                Estilo::Titulo);
    libro.texto(anos, {3, 1}, QStringLiteral("Largo (m) por condición"), Estilo::Encabezado);
    for (int j = 0; j < e.anos.size(); ++j) {
        const EstadoAno& a = e.anos.at(j);
        const int col = j + 2;
        libro.columna(anos, col, 14, Estilo::Miles);
        libro.texto(anos, {3, col}, QString::number(a.ano), Estilo::Encabezado);
        int f = 4;
        for (int c = 0; c < kClases; ++c)
            libro.numero(anos, {f++, col}, a.porClase[std::size_t(c)].largo, Estilo::Miles);
        libro.numero(anos, {f++, col}, a.sinP.largo, Estilo::Miles);
        libro.numero(anos, {f++, col}, a.total.largo, Estilo::Miles);
        libro.numero(anos, {f++, col}, a.total.tramos, Estilo::Miles);
        ++f;
        libro.numero(anos, {f++, col}, a.programadoUF, Estilo::Miles);
        libro.numero(anos, {f++, col}, a.pendienteUF, Estilo::Miles);
        libro.numero(anos, {f++, col}, a.costoRealUF, Estilo::Miles);
    }
    int f = 4;
    for (int c = 0; c < kClases; ++c)
        libro.texto(anos, {f++, 1}, QStringLiteral("%1 (%2)").arg(nombreClase(c), rangoClase(c)),
                    Estilo::Texto);
    for (const QString& rotulo :
         {QStringLiteral("Sin P"), QStringLiteral("Largo total (m)"), QStringLiteral("Tramos"),
          QString(), QStringLiteral("Programado (UF)"),
          QStringLiteral("Pendiente sin programar (UF)"),
          QStringLiteral("Ejecutado, costo real (UF)")})
        libro.texto(anos, {f++, 1}, rotulo, Estilo::Texto);
    libro.inmovilizarHasta(anos, 4);
}

void llenarLibroInspecciones(formatos::LibroXlsx& libro, const QList<Inspeccion>& inspecciones,
                             const QString& titulo) {
    using Estilo = formatos::LibroXlsx::Estilo;
    // One row per inspection from row 4, under the headers of row 3, in the order of `cols`.
    const int hoja = libro.agregarHoja(QStringLiteral("Inspecciones"));
    const QStringList cols{QStringLiteral("Tramo"),
                           QStringLiteral("Calle"),
                           QStringLiteral("Calzada"),
                           QStringLiteral("Desde"),
                           QStringLiteral("Hasta"),
                           QStringLiteral("N° proyecto"),
                           QStringLiteral("Año"),
                           QStringLiteral("Fecha de inspección"),
                           QStringLiteral("Pavimento"),
                           QStringLiteral("Largo (m)"),
                           QStringLiteral("Ancho (m)"),
                           QStringLiteral("IGr"),
                           QStringLiteral("C1"),
                           QStringLiteral("C2"),
                           QStringLiteral("C3"),
                           QStringLiteral("P"),
                           QStringLiteral("Condición"),
                           QStringLiteral("Acción"),
                           QStringLiteral("Presupuesto (UF)"),
                           QStringLiteral("Programado"),
                           QStringLiteral("Ejecutada (año)"),
                           QStringLiteral("Costo real (UF)")};
    libro.texto(hoja, {1, 1}, titulo, Estilo::Titulo);
    for (int c = 0; c < cols.size(); ++c) {
        // Street, carriageway and both bounds (indexes 1 to 4) are wider, and so is the action
        // column (index 17).
        libro.columna(hoja, c + 1, c >= 1 && c <= 4 ? 24 : (c == 17 ? 26 : 12));
        libro.texto(hoja, {3, c + 1}, cols.at(c), Estilo::Encabezado);
    }
    int fila = 4;
    for (const Inspeccion& i : inspecciones) {
        int c = 1;
        // An empty value leaves its cell blank but still moves `c` on, so every later field keeps
        // its column.
        const auto num = [&](const std::optional<double>& v, Estilo estilo = Estilo::Decimal) {
            if (v)
                libro.numero(hoja, {fila, c}, *v, estilo);
            ++c;
        };
        const auto txt = [&](const QString& s) {
            libro.texto(hoja, {fila, c++}, s, Estilo::Texto);
        };
        num(double(i.idTramo), Estilo::Entero);
        txt(i.calle);
        txt(i.calzada);
        txt(i.desde);
        txt(i.hasta);
        num(double(i.idProyecto), Estilo::Entero);
        num(i.ano > 0 ? std::optional<double>(i.ano) : std::nullopt, Estilo::Normal);
        txt(i.fecha.toString(QStringLiteral("dd-MM-yyyy")));
        txt(i.pavimento);
        num(i.largo);
        num(i.ancho);
        num(i.indiceGr);
        num(i.c1);
        num(i.c2);
        num(i.c3);
        num(i.p);
        txt(textoCondicion(i));
        txt(i.accion);
        num(i.presupuesto, Estilo::Miles);
        txt(i.programado ? QStringLiteral("Sí") : QStringLiteral("No"));
        num(i.anoEjecucion ? std::optional<double>(*i.anoEjecucion) : std::nullopt, Estilo::Normal);
        num(i.costoReal, Estilo::Miles);
        ++fila;
    }
    libro.inmovilizarHasta(hoja, 4);
}

// A case-insensitive ".xlsx" ending chooses a workbook; any other path gets CSV.
bool esLibro(const QString& ruta) {
    return ruta.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

// Only the callback matching the path runs, so the output that is not wanted is never built.
// Returns whatever error text the workbook save or the file write put into `error`.
QString escribirCsvOLibro(const platform::SalidaPermitida& salida,
                          const std::function<QString()>& csv,
                          const std::function<void(formatos::LibroXlsx&)>& libro) {
    QString error;
    if (esLibro(salida.ruta())) {
        formatos::LibroXlsx l;
        libro(l);
        l.guardarComo(salida, &error);
    } else {
        platform::escribirArchivo(salida, csv().toUtf8(), &error);
    }
    return error;
}

} // namespace plan::red
