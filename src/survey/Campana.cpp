/*
 * Imports a survey campaign from a workbook or delimited text. It matches the header to the survey
 * columns, checks each row cell by cell and evaluates it. It then looks the row up among sections
 * already stored and, when asked, writes it inside one transaction, while a CSV line per section
 * goes to the output. Proceso keeps all run state in its Impl and expects fijarAno (optional),
 * then iniciar, then avanzar until it returns false, then confirmar. evaluarCampana drives that
 * sequence for the command line and orders output, backup and commit so that a failure leaves
 * nothing half done.
 */
#include "survey/Campana.h"

#include "db/Consulta.h"
#include "db/Respaldo.h"
#include "evaluation/ColumnasEncuesta.h"
#include "evaluation/Entradas.h"
#include "evaluation/Evaluacion.h"
#include "evaluation/ListasEncuesta.h"
#include "fields/TextoNumero.h"
#include "formats/Csv.h"
#include "formats/LectorTabla.h"
#include "scope/Territorio.h"
#include "survey/Guardado.h"
#include "survey/PlantillaCampana.h"
#include "survey/SalidaCampana.h"
#include "survey/Tramos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace campana {

namespace {

using evaluation::ColumnaEncuesta;
using evaluation::columnasEncuesta;
using evaluation::TipoColumna;

// True as soon as one character is in the Unicode control category, which covers tabs and line
// breaks as well as invisible codes.
bool tieneControles(const QString& texto) {
    for (const QChar c : texto)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// The number of a cell, or a reason why it is not one of the column's kind. The cell is read
// exactly as the form's field of that column reads what is typed or pasted into it.
std::optional<double> leerNumero(const QString& texto, TipoColumna tipo, QString* motivo) {
    // Entero columns are read with the counting rule and the others with the measure rule; the
    // chosen rule's cifrasEnteras also fills the Cifras message below.
    const fields::ReglaNumero regla =
        tipo == TipoColumna::Entero ? fields::kConteo : fields::kMedida;
    const fields::LecturaNumero l = fields::leer(texto, regla);
    if (l.falla == fields::FallaNumero::Ninguna)
        return l.valor;
    // The cell is quoted once here, for whichever message the switch picks.
    const QString c = citar(texto);
    switch (l.falla) {
    // Ninguna already returned above; it is listed only so the switch names every failure kind.
    case fields::FallaNumero::Ninguna:
        break;
    case fields::FallaNumero::Vacio:
        *motivo = QStringLiteral("falta el valor");
        break;
    case fields::FallaNumero::Decimales:
        *motivo = tipo == TipoColumna::Entero
                      ? QStringLiteral("«%1» debe ser un número entero").arg(c)
                      : QStringLiteral("«%1» tiene más de un decimal").arg(c);
        break;
    case fields::FallaNumero::PuntoDecimal:
        *motivo = QStringLiteral("«%1» no es un número válido: los decimales se escriben con "
                                 "coma y el punto solo separa los miles")
                      .arg(c);
        break;
    case fields::FallaNumero::Miles:
        *motivo = QStringLiteral("«%1» no es un número válido: tras el punto de miles van tres "
                                 "cifras")
                      .arg(c);
        break;
    case fields::FallaNumero::Negativo:
        *motivo = QStringLiteral("«%1» no es un número válido: no puede ser negativo").arg(c);
        break;
    case fields::FallaNumero::Cifras:
        *motivo = QStringLiteral("«%1» tiene más de %2 cifras antes de la coma")
                      .arg(c)
                      .arg(regla.cifrasEnteras);
        break;
    case fields::FallaNumero::NoEsNumero:
        *motivo = QStringLiteral("«%1» no es un número válido").arg(c);
        break;
    }
    return std::nullopt;
}

// The list entry matching the cell without regard to case, or empty.
QString entradaDeLista(const QStringList& entradas, const QString& texto) {
    // Most cells hold an entry as the template's list gives it.
    for (const QString& e : entradas)
        if (e == texto)
            return e;
    // Reached only when no entry matches exactly; it returns the list's own spelling, so a cell
    // "si" against an entry "Si" yields "Si".
    for (const QString& e : entradas)
        if (e.compare(texto, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

// Why a cell is not an entry of its list; a choice of two is named in full.
QString noEsDeLaLista(const QStringList& entradas, const QString& celda) {
    // With exactly two entries A and B the message reads "«x» debe ser A o B"; longer lists are
    // shown whole, joined by commas.
    if (entradas.size() == 2)
        return QStringLiteral("«%1» debe ser %2 o %3")
            .arg(citar(celda), entradas.first(), entradas.last());
    return QStringLiteral("«%1» no es una entrada de la lista (%2)")
        .arg(citar(celda), entradas.join(QStringLiteral(", ")));
}

QString textoLibre(const QString& texto) {
    // As the form leaves a free-text field: upper case, an apostrophe kept.
    return texto.toUpper();
}

// A header as people write it: "Longitud:" is the caption "Longitud".
QString claveEncabezado(QString texto) {
    // Trimming and dropping one trailing colon before the comparison key means " Longitud: " and
    // "longitud" match the same column.
    texto = texto.trimmed();
    if (texto.endsWith(QLatin1Char(':')))
        texto.chop(1);
    return formatos::claveComparacion(texto);
}

// "C" for the third column of a workbook, "3" for the third field of a line.
QString posicion(int indice, bool libro) {
    // Text files count fields from 1. Workbooks use bijective base 26: index 27 gives n = 28,
    // which yields 'B', then n = 1 yields 'A', so the result is "AB".
    if (!libro)
        return QString::number(indice + 1);
    QString letras;
    for (int n = indice + 1; n > 0; n = (n - 1) / 26)
        letras.prepend(QChar(u'A' + (n - 1) % 26));
    return letras;
}

using survey::kColumnasCantidades;
using survey::ValoresGuardados;
using survey::valoresGuardados;

QString numero(double v) {
    return fields::textoPlano(v);
}
// A value the evaluation did not produce becomes an empty CSV cell rather than 0.
QString numero(const std::optional<double>& v) {
    return v ? fields::textoPlano(*v) : QString();
}

// The column order must match fila below field for field; idProyecto is added only when storing,
// matching the id the alProcesar callback appends.
QStringList cabecera(bool guardar) {
    QStringList c{
        QStringLiteral("linea"),       QStringLiteral("IndiceGr"),    QStringLiteral("C1"),
        QStringLiteral("C2"),          QStringLiteral("C3"),          QStringLiteral("P"),
        QStringLiteral("TMDA"),        QStringLiteral("VP"),          QStringLiteral("CasoTipo"),
        QStringLiteral("PolSugerida"), QStringLiteral("ReferidoPol"), QStringLiteral("BNA"),
        QStringLiteral("BC"),          QStringLiteral("TIR")};
    c << kColumnasCantidades;
    c << QStringLiteral("Presupuesto") << QStringLiteral("CostosUnitarios");
    if (guardar)
        c << QStringLiteral("idProyecto");
    return c;
}

// Same order as cabecera: fourteen result fields, one per quantity column, then the budget and the
// unit-cost level.
QStringList fila(int linea, const evaluation::Resultado& r, const ValoresGuardados& v) {
    QStringList f{QString::number(linea), numero(v.indiceGr), numero(v.c1),
                  numero(v.c2),           numero(v.c3),       numero(v.p),
                  numero(v.tmda),         numero(v.vp),       r.casoTipo,
                  r.polSugerida,          r.referidoPol,      numero(v.bna),
                  numero(v.bc),           numero(v.tir)};
    for (const QString& columna : kColumnasCantidades)
        f << numero(v.cantidad(columna));
    f << numero(v.presupuesto) << r.nivelCostos;
    return f;
}

} // namespace

QString Problema::texto() const {
    const QString donde = numero == 0 ? QStringLiteral("archivo")
                          : fila      ? QStringLiteral("fila %1").arg(numero)
                                      : QStringLiteral("línea %1").arg(numero);
    return columna == QLatin1String("-")
               ? QStringLiteral("%1: %2").arg(donde, motivo)
               : QStringLiteral("%1, columna %2: %3").arg(donde, columna, motivo);
}

QString Duplicado::texto() const {
    // Names the row, the section's street, carriageway, start and end, and the project number
    // already holding it.
    return QStringLiteral("%1 %2: %3 (%4) de %5 a %6 ya está guardado como proyecto N° %7")
        .arg(fila ? QStringLiteral("fila") : QStringLiteral("línea"))
        .arg(numero)
        .arg(calle, calzada, desde, hasta)
        .arg(idProyecto);
}

// Singular wording for exactly one; larger counts are grouped by textoAgrupado.
QString textoDuplicados(qint64 cantidad) {
    return cantidad == 1 ? QStringLiteral("1 tramo ya está guardado como proyecto")
                         : QStringLiteral("%1 tramos ya están guardados como proyectos")
                               .arg(fields::textoAgrupado(double(cantidad)));
}

// The commune with the most sections. The strict comparison keeps the first key seen on a tie, and
// the map iterates in code order, so the lowest code wins; an empty map gives an empty string.
QString comunaPrincipal(const QMap<QString, qint64>& comunas) {
    QString mejor;
    for (auto it = comunas.cbegin(); it != comunas.cend(); ++it)
        if (mejor.isEmpty() || it.value() > comunas.value(mejor))
            mejor = it.key();
    return mejor;
}

// Joins up to two parts with "; " and is empty when neither has anything to say. The new and known
// counts are only filled in by confirmar when a writer ran.
QString textoTramos(const Resumen& r, const QDate& hoy) {
    QStringList partes;
    if (r.tramosNuevos + r.tramosConocidos > 0)
        partes << QStringLiteral("%1 %2, %3 ya %4")
                      .arg(fields::textoAgrupado(double(r.tramosNuevos)),
                           r.tramosNuevos == 1 ? QStringLiteral("tramo nuevo")
                                               : QStringLiteral("tramos nuevos"),
                           fields::textoAgrupado(double(r.tramosConocidos)),
                           r.tramosConocidos == 1 ? QStringLiteral("conocido")
                                                  : QStringLiteral("conocidos"));
    if (r.fechasDelDia > 0)
        partes << QStringLiteral("fecha de inspección %1 (la de hoy) en %2")
                      .arg(hoy.toString(QStringLiteral("dd-MM-yyyy")),
                           r.fechasDelDia == 1
                               ? QStringLiteral("1 tramo sin fecha en el archivo")
                               : QStringLiteral("%1 tramos sin fecha en el archivo")
                                     .arg(fields::textoAgrupado(double(r.fechasDelDia))));
    return partes.join(QStringLiteral("; "));
}

// For {"01101": 3, "13101": 5}, 13101 is listed first. A code with no commune in the database is
// named just "comuna", with its code still shown.
QString textoComunas(const QMap<QString, qint64>& comunas, const QSqlDatabase& bd) {
    QList<std::pair<QString, qint64>> orden;
    for (auto it = comunas.cbegin(); it != comunas.cend(); ++it)
        orden.append({it.key(), it.value()});
    // Largest first; the map already gives equals in code order.
    std::stable_sort(orden.begin(), orden.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList partes;
    for (const auto& [codigo, n] : orden) {
        const std::optional<scope::Ambito> a = scope::ambitoDeComuna(codigo, bd);
        partes << QStringLiteral("%1 (%2): %3")
                      .arg(a ? a->comuna : QStringLiteral("comuna"), codigo,
                           n == 1
                               ? QStringLiteral("1 tramo")
                               : QStringLiteral("%1 tramos").arg(fields::textoAgrupado(double(n))));
    }
    return partes.join(QStringLiteral("; "));
}

// Keeps its own handle on the connection; each commune's stored keys are loaded on first use by
// buscar.
TramosGuardados::TramosGuardados(const QSqlDatabase& bd) : bd_(bd) {}

QString TramosGuardados::clave(const RegistroEncuesta& r) {
    // The key is built by survey::claveTramo, the same function that shaped the keys stored in
    // Tramos.Clave.
    return survey::claveTramo(r.calleCalz, r.identifCalz, r.inicioTramo, r.finTramo);
}

// Loads each commune's stored keys once and caches them in porComuna_; later lookups in that
// commune read only the cache. It returns false only when the load fails, with error set;
// otherwise proyecto is the stored project or none.
bool TramosGuardados::buscar(const QString& comuna, const QString& clave, int ano,
                             std::optional<qint64>* proyecto, QString* error) {
    auto it = porComuna_.constFind(comuna);
    if (it == porComuna_.cend()) {
        // Only what the key needs: on a server, ten thousand rows are read at once. A section's
        // key is its own, whatever spelling each inspection was stored with.
        QHash<QString, qint64> claves;
        db::Consulta q(bd_, QStringLiteral("SELECT t.idProyecto, s.Clave, t.AnoPostulacion"
                                           " FROM InformacionTerreno t"
                                           " JOIN Tramos s ON s.idTramo = t.idTramo"
                                           " WHERE t.idOficial = ?"));
        if (q.ejecutar({comuna}))
            while (q.siguiente()) {
                // A new map entry starts at 0, which is taken as not yet set. When several
                // inspections share key and year, the smallest idProyecto is kept.
                qint64& id = claves[q.valor(1).toString() + QLatin1Char('\t') +
                                    QString::number(q.valor(2).toInt())];
                const qint64 este = q.valor(0).toLongLong();
                if (id == 0 || este < id)
                    id = este;
            }
        // A failed load is not cached, so the next call for that commune queries again.
        if (!q.ok()) {
            *error = QStringLiteral("No se pudieron leer los tramos guardados de la comuna %1: %2")
                         .arg(comuna, q.error());
            return false;
        }
        it = porComuna_.insert(comuna, std::move(claves));
    }
    const auto p = it->constFind(clave + QLatin1Char('\t') + QString::number(ano));
    *proyecto = p == it->cend() ? std::nullopt : std::optional<qint64>(*p);
    return true;
}

// incluido becomes true if any selected result row of the project has InclProgram set to 1, and
// stays false when there are no such rows; it returns false only on a query failure.
bool TramosGuardados::enPrograma(qint64 proyecto, bool* incluido, QString* error) {
    db::Consulta q(bd_, QStringLiteral("SELECT CASE WHEN InclProgram = 1 THEN 1 ELSE 0 END"
                                       " FROM ResultProcesam WHERE idProyecto = ?"
                                       " AND Seleccionado = 1"));
    *incluido = false;
    if (q.ejecutar({proyecto}))
        while (q.siguiente())
            *incluido = *incluido || q.valor(0).toInt() == 1;
    if (q.ok())
        return true;
    *error = q.error();
    return false;
}

// All state of one import run; Proceso only forwards to it.
struct Proceso::Impl {
    QSqlDatabase bd;
    const platform::Reloj& reloj;
    formatos::LectorTabla lector;
    Problemas problemas;
    Problemas avisos;
    Resumen resumen;
    QString error;
    bool fallaBase = false; // error is the database's, not the file's
    bool terminado = false;

    // Set by iniciar: what to do with sections already stored, and whether anything is written at
    // all.
    Duplicados politica = Duplicados::Rechazar;
    bool guardar = false;
    // Created by iniciar even when nothing is stored, since duplicates are reported in both modes.
    std::optional<TramosGuardados> guardados;
    // Every section of the file by a 64-bit hash of its commune and key, with its line: a
    // repeated one would be stored twice. Hashes keep a long file's memory small.
    QHash<size_t, qint64> vistas;
    QList<Duplicado> duplicados;

    int ano = 0;           // application year of sections the file gives none
    QList<int> opcionales; // file position of each optional column of the inspection
    QList<QString> encabezadosOpcionales;
    QList<int> posiciones;   // file position of each survey column
    QStringList encabezados; // as the file heads each survey column
    // The number of cells in the header row; revisar compares each text line against it.
    qsizetype anchoEncabezado = 0;
    QList<bool> conTitulo; // file position -> headed by a survey column
    QSet<QString> comunas;
    // Passed to every evaluation of the run, so each call can reuse what earlier calls left in it.
    evaluation::Memoria memoria;

    // Engaged only when storing: one transaction spans the whole file, and the writer works inside
    // it.
    std::optional<db::Transaccion> transaccion;
    std::optional<survey::EscritorProyectos> escritor;

    // Bound to Proceso's own public alProcesar, so a callback assigned after construction is the
    // one called.
    const std::function<QString(const SeccionProcesada&)>& alProcesar;

    Impl(const QSqlDatabase& b, const platform::Reloj& r,
         const std::function<QString(const SeccionProcesada&)>& a)
        : bd(b), reloj(r), alProcesar(a) {}

    // The message is passed as a function so its text is built only when it will be kept; once the
    // list is full, further problems are only counted.
    void problema(qint64 numero, const QString& columna, const std::function<QString()>& motivo) {
        if (problemas.lleno())
            problemas.contar();
        else
            problemas.agregar({numero, lector.esLibro(), columna, motivo()});
    }

    // Reads the first row as the header. An empty file adds its own problem only when the reader
    // reported no error. Optional inspection columns are matched first, then survey columns by
    // name and then by title. It returns true only when no problem at all was found, unknown
    // columns included.
    bool leerEncabezado() {
        formatos::FilaTabla fila;
        if (!lector.siguiente(fila)) {
            if (lector.error().isEmpty())
                problemas.agregar({0, false, QStringLiteral("-"),
                                   QStringLiteral("el archivo no tiene encabezado ni filas")});
            return false;
        }
        const QList<ColumnaEncuesta>& columnas = columnasEncuesta();
        // -1 marks a column not yet found; the check after the loop reports any still at -1.
        posiciones = QList<int>(columnas.size(), -1);
        encabezados = QStringList(columnas.size(), QString());
        anchoEncabezado = fila.celdas.size();
        conTitulo = QList<bool>(fila.celdas.size(), false);
        QList<QString> claves, titulos;
        for (const ColumnaEncuesta& c : columnas) {
            claves << claveEncabezado(c.nombre);
            titulos << claveEncabezado(c.titulo);
        }
        const QList<ColumnaEncuesta>& inspeccion = evaluation::columnasInspeccion();
        opcionales = QList<int>(inspeccion.size(), -1);
        encabezadosOpcionales = QList<QString>(inspeccion.size());
        const bool libro = lector.esLibro();
        for (const formatos::CeldasFila::Celda& celda : fila.celdas.presentes()) {
            const int i = int(celda.posicion);
            const QString texto = celda.texto.trimmed();
            // Empty header cells are skipped and stay untitled, so a value under one is reported
            // by revisar.
            if (texto.isEmpty())
                continue;
            const QString clave = claveEncabezado(texto);
            bool opcional = false;
            for (qsizetype o = 0; o < inspeccion.size() && !opcional; ++o)
                if (clave == claveEncabezado(inspeccion[o].nombre) ||
                    clave == claveEncabezado(inspeccion[o].titulo)) {
                    opcional = true;
                    conTitulo[i] = true;
                    // A repeated optional column is reported, but the later position still
                    // replaces the earlier one.
                    if (opcionales[o] >= 0)
                        problema(fila.numero, citar(texto), [&] {
                            return QStringLiteral("la columna %1 aparece dos veces")
                                .arg(inspeccion[o].nombre);
                        });
                    opcionales[o] = i;
                    encabezadosOpcionales[o] = texto;
                }
            if (opcional)
                continue;
            qsizetype k = claves.indexOf(clave);
            if (k < 0)
                k = titulos.indexOf(clave);
            if (k < 0) {
                problema(fila.numero, citar(texto), [&] {
                    return QStringLiteral("columna desconocida (%1 %2): no es una columna de la "
                                          "encuesta")
                        .arg(libro ? QStringLiteral("columna") : QStringLiteral("campo"),
                             posicion(i, libro));
                });
                continue;
            }
            conTitulo[i] = true;
            // A repeated survey column is reported and the first position is kept.
            if (posiciones[k] >= 0) {
                problema(fila.numero, citar(texto), [&] {
                    return QStringLiteral("la columna %1 aparece dos veces (%2 y %3)")
                        .arg(columnas[k].nombre, posicion(posiciones[k], libro),
                             posicion(i, libro));
                });
                continue;
            }
            posiciones[k] = i;
            encabezados[k] = texto;
        }
        for (qsizetype k = 0; k < columnas.size(); ++k)
            if (posiciones[k] < 0)
                problema(fila.numero, columnas[k].nombre, [&] {
                    return QStringLiteral("falta la columna (en la plantilla, «%1»)")
                        .arg(columnas[k].titulo);
                });
        return problemas.vacio();
    }

    // The record of one line, or nothing when a problem was found in it.
    std::optional<RegistroEncuesta> revisar(const formatos::FilaTabla& fila) {
        // The problem count before this row, so each later check can tell whether this row added
        // any.
        const qint64 antes = problemas.total();
        const bool libro = lector.esLibro();
        if (!fila.defecto.isEmpty())
            problema(fila.numero, QStringLiteral("-"), [&] { return fila.defecto; });
        // A line of text with fewer fields than the header lost its separators somewhere;
        // a workbook leaves empty cells at the end of a row out.
        if (!libro && fila.celdas.size() < anchoEncabezado) {
            problema(fila.numero, QStringLiteral("-"), [&] {
                return fila.celdas.size() == 1
                           ? QStringLiteral("tiene 1 campo y el encabezado %1").arg(anchoEncabezado)
                           : QStringLiteral("tiene %1 campos y el encabezado %2")
                                 .arg(fila.celdas.size())
                                 .arg(anchoEncabezado);
            });
            // Fields cannot be matched to the header once separators are lost, so the row is given
            // up before any cell is read.
            return std::nullopt;
        }
        for (const formatos::CeldasFila::Celda& celda : fila.celdas.presentes()) {
            const qsizetype i = celda.posicion;
            // Positions beyond the header's width count as untitled too; an untitled cell holding
            // only blanks is accepted.
            if ((i >= conTitulo.size() || !conTitulo[i]) && !celda.texto.trimmed().isEmpty())
                problema(fila.numero, QStringLiteral("-"), [&] {
                    return QStringLiteral("hay un valor («%1») en %2 %3, que no tiene título")
                        .arg(citar(celda.texto),
                             libro ? QStringLiteral("la columna") : QStringLiteral("el campo"),
                             posicion(int(i), libro));
                });
        }

        RegistroEncuesta registro;
        const QList<ColumnaEncuesta>& columnas = columnasEncuesta();
        for (qsizetype k = 0; k < columnas.size(); ++k) {
            const ColumnaEncuesta& c = columnas[k];
            const QString celda = fila.celdas.value(posiciones[k]).trimmed();
            const QString& columna = encabezados[k];
            QString valor = celda;
            double numero = 0;
            bool valida = true;
            // Records the problem and marks the cell invalid, so its value is never assigned to
            // the record.
            const auto mal = [&](const std::function<QString()>& motivo) {
                problema(fila.numero, columna, motivo);
                valida = false;
            };
            switch (c.tipo) {
            case TipoColumna::Texto:
                // Control characters are checked before length; only accepted text is upper-cased.
                if (tieneControles(celda))
                    mal([&] {
                        return QStringLiteral("«%1» tiene caracteres de control (saltos de línea, "
                                              "tabuladores u otros invisibles)")
                            .arg(citar(celda));
                    });
                else if (celda.size() > c.largoMaximo)
                    mal([&] {
                        return QStringLiteral("«%1» tiene %2 caracteres; el máximo es %3")
                            .arg(citar(celda))
                            .arg(celda.size())
                            .arg(c.largoMaximo);
                    });
                else
                    valor = textoLibre(celda);
                break;
            case TipoColumna::Decimal:
            case TipoColumna::Entero: {
                QString motivo;
                if (const auto v = leerNumero(celda, c.tipo, &motivo))
                    numero = *v;
                else
                    mal([&] { return motivo; });
                // The zero check runs only on a number that read correctly, so a bad cell gets one
                // message, not two.
                if (valida && c.noCero && numero == 0)
                    mal([] { return QStringLiteral("no se acepta 0"); });
                break;
            }
            case TipoColumna::Lista:
                // The record gets the list's own spelling. Its number comes from the entry text
                // through numeroDeEntrada.
                valor = entradaDeLista(*c.lista, celda);
                if (valor.isEmpty())
                    mal([&] {
                        return celda.isEmpty() ? QStringLiteral("falta el valor")
                                               : noEsDeLaLista(*c.lista, celda);
                    });
                else
                    numero = numeroDeEntrada(valor);
                break;
            case TipoColumna::Comuna:
                // A spreadsheet that took the code for a number dropped its leading zero.
                if (celda.size() == 4 && celda.front().isDigit() && celda.toInt() > 0)
                    valor = QLatin1Char('0') + celda;
                // Checked against the full set of commune codes that iniciar loaded.
                if (!comunas.contains(valor))
                    mal([&] {
                        return celda.isEmpty()
                                   ? QStringLiteral("falta el valor")
                                   : QStringLiteral("«%1» no es el código de una comuna")
                                         .arg(citar(celda));
                    });
                break;
            }
            if (valida)
                c.acceso.asignar(registro, valor, numero);
        }
        // Runs even after a bad cell, so the inspection's own problems are reported in the same
        // pass.
        revisarInspeccion(fila, registro);
        // Cross-field checks need every cell valid, so a row with cell problems stops here.
        if (problemas.total() != antes)
            return std::nullopt;
        if (registro.hormigon) {
            // Concrete pavement needs slab count and size; each zero is reported under its own
            // column.
            for (const auto& [columna, valor] : {std::pair{"NoLosas", registro.noLosas},
                                                 std::pair{"AnchoLosas", registro.anchoLosas},
                                                 std::pair{"LargoLosas", registro.largoLosas}})
                if (valor == 0)
                    problema(fila.numero, QLatin1String(columna), [] {
                        return QStringLiteral("no se acepta 0 en un pavimento de hormigón");
                    });
        }
        // What the form will not save: a section without its street or ends.
        for (const QString& falta : evaluation::faltanIdentificacion(registro))
            problema(fila.numero, encabezado(falta), [] {
                return QStringLiteral("falta el valor; un tramo sin calle, inicio o fin no se "
                                      "guarda");
            });
        // A measure beyond what an urban street can have, named by its column.
        if (problemas.total() == antes)
            if (const std::optional<evaluation::Observacion> o =
                    evaluation::valorImposible(registro))
                problema(fila.numero, encabezado(o->columna), [&] { return o->motivo; });
        // What the evaluation itself cannot work with (slab data of concrete, traffic).
        if (problemas.total() == antes) {
            const QString motivo = evaluation::verificarEntradas(registro);
            if (!motivo.isEmpty())
                problema(fila.numero, QStringLiteral("-"), [&] { return motivo; });
        }
        if (problemas.total() != antes)
            return std::nullopt;
        // Warnings come only from rows that passed every check; they are capped like problems, and
        // only counted once the list is full.
        for (const evaluation::Observacion& o : evaluation::avisosEntradas(registro)) {
            if (avisos.lleno())
                avisos.contar();
            else
                avisos.agregar({fila.numero, libro,
                                o.columna.isEmpty() ? QStringLiteral("-") : encabezado(o.columna),
                                o.motivo});
        }
        return registro;
    }

    // The number of a list entry ("2", "10"; 0 for "5,1 a 10 mm"): a few entries, read once.
    QHash<QString, double> numerosEntradas;
    double numeroDeEntrada(const QString& entrada) {
        auto n = numerosEntradas.constFind(entrada);
        if (n == numerosEntradas.cend())
            n = numerosEntradas.insert(entrada, entrada.toDouble());
        return *n;
    }

    // The inspection's year and day: the file's when it gives them, else the year chosen for
    // the import and the import day.
    void revisarInspeccion(const formatos::FilaTabla& fila, RegistroEncuesta& registro) {
        // Defaults are set first: the year from fijarAno, or the current year when it is 0, and
        // today's date; the file's cells override them when present.
        const QDate hoy = reloj.hoy();
        registro.anoPostulacion = ano > 0 ? ano : hoy.year();
        registro.fechaInspeccion = hoy;
        const QString celdaAno = fila.celdas.value(opcionales.at(0)).trimmed();
        if (opcionales.at(0) >= 0 && !celdaAno.isEmpty()) {
            QString motivo;
            const std::optional<double> v = leerNumero(celdaAno, TipoColumna::Entero, &motivo);
            // A year that reads but falls outside 2000 to the current year plus two replaces the
            // reading failure's message. An unreadable year keeps its own message, so *v is only
            // used when motivo is empty.
            if (v && (*v < 2000 || *v > hoy.year() + 2))
                motivo = QStringLiteral("el año de postulación %1 debe estar entre 2000 y %2")
                             .arg(celdaAno)
                             .arg(hoy.year() + 2);
            if (motivo.isEmpty())
                registro.anoPostulacion = int(*v);
            else
                problema(fila.numero, encabezadosOpcionales.at(0), [&] { return motivo; });
        }
        const QString celdaFecha = fila.celdas.value(opcionales.at(1)).trimmed();
        if (opcionales.at(1) >= 0 && !celdaFecha.isEmpty()) {
            QString motivo;
            registro.fechaInspeccion = survey::leerFechaInspeccion(celdaFecha, hoy, &motivo);
            if (!motivo.isEmpty())
                problema(fila.numero, encabezadosOpcionales.at(1), [&] { return motivo; });
        } else {
            // Counted for each checked row with no date, whether the column is absent or the cell
            // is empty, even if the row is rejected afterwards.
            ++resumen.fechasDelDia;
        }
    }

    // How the file heads a survey column.
    QString encabezado(const QString& nombre) const {
        const QList<ColumnaEncuesta>& columnas = columnasEncuesta();
        for (qsizetype k = 0; k < columnas.size(); ++k)
            if (columnas[k].nombre == nombre)
                return encabezados[k];
        return nombre;
    }

    // Per row: check, reject repeats within the file, evaluate, look up the stored section, count
    // the row, then write or replace when storing and hand the row to the callback.
    void procesar(const formatos::FilaTabla& fila) {
        const std::optional<RegistroEncuesta> registro = revisar(fila);
        if (!registro)
            return;
        const QString clave = TramosGuardados::clave(*registro);
        // One inspection of a section per year: the same section for two years is no repeat.
        const size_t huella =
            qHash(registro->idOficial + QLatin1Char('\t') + clave + QLatin1Char('\t') +
                      QString::number(registro->anoPostulacion),
                  size_t(0));
        // The repeat is reported with the line where the section first appeared; that first line
        // is still processed.
        if (const auto previa = vistas.constFind(huella); previa != vistas.cend()) {
            problema(fila.numero, QStringLiteral("-"), [&] {
                return QStringLiteral("repite el tramo de la %1 %2 (la misma comuna, calle, "
                                      "calzada, inicio y fin)")
                    .arg(lector.esLibro() ? QStringLiteral("fila") : QStringLiteral("línea"))
                    .arg(*previa);
            });
            return;
        }
        vistas.insert(huella, fila.numero);
        evaluation::Evaluacion ev =
            evaluation::evaluar(*registro, registro->idOficial, bd, &memoria);
        ValoresGuardados valores;
        // Turning the result into stored values can fail too; that error joins the evaluation's.
        if (ev.ok() && ev.error.isEmpty())
            ev.error = (valores = valoresGuardados(*ev.resultado)).error;
        if (ev.fallaBase) {
            // The file is not at fault: the run stops and nothing is stored.
            error = ev.error;
            fallaBase = true;
            return;
        }
        if (!ev.ok() || !ev.error.isEmpty()) {
            problema(fila.numero, QStringLiteral("-"),
                     [&] { return QStringLiteral("no se pudo evaluar: %1").arg(ev.error); });
            return;
        }
        const evaluation::Resultado& r = *ev.resultado;
        std::optional<qint64> guardado;
        // A failed lookup leaves its message in error; with fallaBase set, the run stops at the
        // next loop check.
        if (!guardados->buscar(registro->idOficial, clave, registro->anoPostulacion, &guardado,
                               &error)) {
            fallaBase = true;
            return;
        }
        // Every evaluated row is counted, duplicates included, even when earlier problems mean
        // nothing will be written.
        ++resumen.secciones;
        ++resumen.acciones[registro->tipoPav()][r.polSugerida];
        ++resumen.comunas[registro->idOficial];
        resumen.presupuesto += valores.presupuesto;
        if (guardado) {
            // The listed duplicates stop at Problemas::kMaximo, while resumen.duplicados counts
            // them all.
            if (duplicados.size() < Problemas::kMaximo)
                duplicados.append({fila.numero, lector.esLibro(), *guardado, registro->calleCalz,
                                   registro->identifCalz, registro->inicioTramo,
                                   registro->finTramo});
            ++resumen.duplicados;
        }
        // Once a problem is known nothing will be stored or written: only the check goes on.
        if (!problemas.vacio() || duplicadoRechazado())
            return;
        qint64 id = 0;
        // A stored section with a writer is replaced only under Reemplazar. Under Omitir nothing
        // is written and id stays 0. A new section gets the id escribir returns, where 0 means
        // failure. Without a writer id is always 0.
        if (escritor && guardado) {
            if (politica == Duplicados::Reemplazar) {
                // The tick survives the replacement, as it does a correction.
                QString e;
                bool incluido = false;
                if (!guardados->enPrograma(*guardado, &incluido, &e) ||
                    !escritor->reemplazar(*guardado, *registro, r, incluido, &e)) {
                    fallaBase = true;
                    error = QStringLiteral("No se pudo reemplazar el proyecto N° %1 por el tramo "
                                           "de la %2 %3: %4")
                                .arg(*guardado)
                                .arg(lector.esLibro() ? QStringLiteral("fila")
                                                      : QStringLiteral("línea"))
                                .arg(fila.numero)
                                .arg(e);
                    return;
                }
                id = *guardado;
            }
        } else if (escritor) {
            QString e;
            id = escritor->escribir(*registro, r, valores, &e);
            if (id == 0) {
                fallaBase = true;
                error =
                    QStringLiteral("No se pudo guardar el tramo de la %1 %2: %3")
                        .arg(lector.esLibro() ? QStringLiteral("fila") : QStringLiteral("línea"))
                        .arg(fila.numero)
                        .arg(e);
                return;
            }
        }
        if (alProcesar)
            error = alProcesar({fila.numero, *registro, r, valores, id});
    }

    // A run that stores refuses the sections already stored unless told what to do with them.
    bool duplicadoRechazado() const {
        // Rejection applies only when storing with the default policy; a check-only run lists
        // duplicates but still succeeds.
        return guardar && politica == Duplicados::Rechazar && resumen.duplicados > 0;
    }
};

Proceso::Proceso(const platform::Reloj& reloj, const QSqlDatabase& bd)
    : d(std::make_unique<Impl>(bd, reloj, alProcesar)) {}

Proceso::~Proceso() = default;

// Call before avanzar; 0 leaves each row without a year on the current year.
void Proceso::fijarAno(int ano) {
    d->ano = ano;
}

// Order matters: the reader opens, then the header is checked, then the commune codes are loaded,
// and only when storing are the transaction and writer set up. On a header with problems, error
// may stay empty while problemas holds the reasons.
bool Proceso::iniciar(const QString& ruta, bool guardar, Duplicados duplicados) {
    d->guardar = guardar;
    d->politica = duplicados;
    d->guardados.emplace(d->bd);
    if (!d->lector.abrir(ruta)) {
        d->error = d->lector.error();
        return false;
    }
    if (!d->leerEncabezado()) {
        d->error = d->lector.error();
        return false;
    }
    for (const QString& c : scope::codigosComunas(d->bd))
        d->comunas.insert(c);
    if (guardar) {
        d->transaccion.emplace(d->bd);
        if (!d->transaccion->iniciada()) {
            d->error = d->transaccion->error();
            return false;
        }
        d->escritor.emplace(d->bd, d->reloj);
        QString e;
        if (!d->escritor->preparar(&e)) {
            d->error = e;
            return false;
        }
    }
    return true;
}

// Processes rows until the end, an error, or once milisegundos have passed, so a caller can keep a
// window responsive; 0 or less runs to the end. At least one row is read per call. It returns true
// while rows remain.
bool Proceso::avanzar(int milisegundos) {
    QElapsedTimer reloj;
    reloj.start();
    formatos::FilaTabla fila;
    while (!d->terminado && d->error.isEmpty()) {
        if (!d->lector.siguiente(fila)) {
            d->terminado = true;
            // At a clean end the reader's error is empty, so only a read failure stops the run
            // with an error.
            d->error = d->lector.error();
            break;
        }
        d->procesar(fila);
        if (milisegundos > 0 && reloj.elapsed() >= milisegundos)
            break;
    }
    return !d->terminado && d->error.isEmpty();
}

double Proceso::avance() const {
    return d->lector.avance();
}

bool Proceso::esLibro() const {
    return d->lector.esLibro();
}

QString Proceso::descripcion() const {
    return d->lector.descripcion();
}

const Problemas& Proceso::problemas() const {
    return d->problemas;
}

const Problemas& Proceso::avisos() const {
    return d->avisos;
}

const QList<Duplicado>& Proceso::duplicados() const {
    return d->duplicados;
}

bool Proceso::bien() const {
    // False on any error, any file problem, or duplicates refused under the default policy.
    return error().isEmpty() && problemas().vacio() && !d->duplicadoRechazado();
}

const Resumen& Proceso::resumen() const {
    return d->resumen;
}

QString Proceso::error() const {
    return d->error;
}

bool Proceso::fallaBase() const {
    return d->fallaBase;
}

// Commits only after the whole file ran clean. The writer finishes and reports its counts, then it
// is released before the transaction commits. Without storing there is no transaction and it just
// returns true.
bool Proceso::confirmar() {
    if (!d->terminado || !bien())
        return false;
    if (d->escritor && !d->escritor->terminar(&d->error))
        return false;
    if (d->escritor) {
        d->resumen.tramosNuevos = d->escritor->tramosNuevos();
        d->resumen.tramosConocidos = d->escritor->tramosConocidos();
    }
    d->escritor.reset();
    if (d->transaccion && !d->transaccion->confirmar()) {
        d->error = d->transaccion->error();
        return false;
    }
    return true;
}

namespace {

const QString kOmitir = QStringLiteral("omitir");
const QString kReemplazar = QStringLiteral("reemplazar");

// An empty option is accepted; otherwise the value must be one of the two words, and it is used
// only together with --guardar.
QString rechazoDuplicados(const Opciones& opciones) {
    if (opciones.duplicados.isEmpty())
        return {};
    if (opciones.duplicados != kOmitir && opciones.duplicados != kReemplazar)
        return QStringLiteral("--duplicados debe ser omitir o reemplazar, no «%1».")
            .arg(opciones.duplicados);
    if (!opciones.guardar)
        return QStringLiteral("--duplicados solo se usa con --guardar.");
    return {};
}

} // namespace

// Runs one command-line import. It returns 0 on success, 1 when the file has problems or stored
// duplicates were refused, and 2 for bad options, output, database or backup failures. Every
// failure path before the commit writes "No se guardó nada".
int evaluarCampana(const Opciones& opciones, const platform::Reloj& reloj, QTextStream& salida,
                   QTextStream& errores, const QSqlDatabase& bd) {
    if (const QString rechazo = rechazoDuplicados(opciones); !rechazo.isEmpty()) {
        errores << rechazo << QStringLiteral("\nNo se guardó nada.\n");
        return 2;
    }
    // With no option given, the default is Rechazar.
    const Duplicados politica = opciones.duplicados == kOmitir       ? Duplicados::Omitir
                                : opciones.duplicados == kReemplazar ? Duplicados::Reemplazar
                                                                     : Duplicados::Rechazar;
    std::optional<platform::SalidaPermitida> permitida;
    if (!opciones.salida.isEmpty()) {
        QString rechazo;
        permitida = platform::permitirSalida(opciones.salida, {opciones.archivo}, &rechazo);
        if (!permitida) {
            errores << rechazo << QStringLiteral("\nNo se guardó nada.\n");
            return 2;
        }
    }
    SalidaCampana destino(std::move(permitida), salida);
    if (!destino.abrir()) {
        errores << destino.error() << QStringLiteral("\nNo se guardó nada.\n");
        return 2;
    }
    // The header line goes out before any row, so even an output with no sections has its columns.
    destino.escribir(formatos::lineaCsv(cabecera(opciones.guardar)) + QLatin1Char('\n'));
    Proceso proceso(reloj, bd);
    if (!opciones.ano.isEmpty()) {
        // A non-numeric value reads as 0 and fails the range check.
        const int ano = opciones.ano.toInt();
        if (ano < 2000 || ano > reloj.hoy().year() + 2) {
            errores << QStringLiteral("--ano debe ser un año entre 2000 y %1, no «%2».\nNo se "
                                      "guardó nada.\n")
                           .arg(reloj.hoy().year() + 2)
                           .arg(opciones.ano);
            return 2;
        }
        proceso.fijarAno(ano);
    }
    // Writes one CSV line per processed section, with the project id appended when storing. A
    // failed write returns the destination's error, which stops the run.
    proceso.alProcesar = [&](const SeccionProcesada& s) {
        QStringList f = fila(int(s.numero), s.resultado, s.valores);
        if (opciones.guardar)
            f << QString::number(s.idProyecto);
        return destino.escribir(formatos::lineaCsv(f) + QLatin1Char('\n')) ? QString()
                                                                           : destino.error();
    };
    if (proceso.iniciar(opciones.archivo, opciones.guardar, politica))
        proceso.avanzar();
    const Problemas& problemas = proceso.problemas();
    const Resumen& resumen = proceso.resumen();
    // A fault of the database or the connection comes first: the file may be sound.
    if (!proceso.error().isEmpty()) {
        errores << QStringLiteral("No se guardó nada. %1\n").arg(proceso.error());
        for (const QString& linea : problemas.lineas())
            errores << linea << '\n';
        return 2;
    }
    if (!problemas.vacio()) {
        for (const QString& linea : problemas.lineas())
            errores << linea << '\n';
        errores << (problemas.total() == 1
                        ? QStringLiteral("No se guardó nada: corrija el problema del archivo.\n")
                        : QStringLiteral(
                              "No se guardó nada: corrija los %1 problemas del archivo.\n")
                              .arg(fields::textoAgrupado(double(problemas.total()))));
        return 1;
    }
    const auto listarDuplicados = [&] {
        for (const Duplicado& dup : proceso.duplicados())
            errores << dup.texto() << '\n';
        // When the list was capped, the remainder is given as one count.
        if (resumen.duplicados > proceso.duplicados().size())
            errores << QStringLiteral("y %1 tramos guardados más\n")
                           .arg(resumen.duplicados - proceso.duplicados().size());
    };
    // With no error and no problems, the only reason left for failure is duplicates refused under
    // the default policy.
    if (!proceso.bien()) {
        listarDuplicados();
        errores << QStringLiteral("No se guardó nada: %1 (el mismo tramo, con el mismo año de "
                                  "postulación). Use --duplicados omitir para dejar los proyectos "
                                  "como están o --duplicados reemplazar para reemplazarlos.\n")
                       .arg(textoDuplicados(resumen.duplicados));
        return 1;
    }
    // The output is complete before the store commits, and the store before the output takes
    // its name: a failure at any step leaves neither half done.
    if (!destino.completar()) {
        errores << destino.error() << QStringLiteral("\nNo se guardó nada.\n");
        return 2;
    }
    // The backup comes only now: the whole file was checked and something will change. It
    // copies what is committed, so the sections stored but not yet committed are not in it.
    if (opciones.guardar && proceso.resumen().secciones > 0) {
        QString respaldo, error;
        if (!db::respaldoAutomatico(bd, QStringLiteral("importar-campana"), reloj.ahora(),
                                    &respaldo, &error)) {
            errores << error << QStringLiteral("\nNo se guardó nada.\n");
            return 2;
        }
    }
    if (!proceso.confirmar()) {
        errores << QStringLiteral("No se guardó nada: %1\n").arg(proceso.error());
        return 2;
    }
    if (!destino.publicar()) {
        errores << destino.error()
                << (opciones.guardar ? QStringLiteral(" Los tramos sí quedaron guardados.\n")
                                     : QStringLiteral("\n"));
        return 2;
    }
    // Warnings are printed only once the run has succeeded.
    for (const QString& linea : proceso.avisos().lineas(QStringLiteral("avisos")))
        errores << QStringLiteral("Aviso: ") << linea << '\n';
    const qint64 duplicados = resumen.duplicados;
    QString guardados;
    const QString cuantos = fields::textoAgrupado(double(duplicados));
    // The closing wording depends on storing, the policy and the duplicate count; a check-only run
    // lists its duplicates here.
    if (opciones.guardar && politica == Duplicados::Omitir && duplicados > 0)
        guardados = duplicados == 1
                        ? QStringLiteral(" y guardados, salvo 1 ya guardado, que se omitió")
                        : QStringLiteral(" y guardados, salvo %1 ya guardados, que se omitieron")
                              .arg(cuantos);
    else if (opciones.guardar && politica == Duplicados::Reemplazar && duplicados > 0)
        guardados = duplicados == 1 ? QStringLiteral(" y guardados; 1 reemplazó a un proyecto "
                                                     "ya guardado")
                                    : QStringLiteral(" y guardados; %1 reemplazaron a "
                                                     "proyectos ya guardados")
                                          .arg(cuantos);
    else if (opciones.guardar)
        guardados = QStringLiteral(" y guardados");
    else if (duplicados > 0) {
        listarDuplicados();
        guardados = QStringLiteral("; ") + textoDuplicados(duplicados);
    }
    errores << QStringLiteral("%1 tramos evaluados%2 (%3).\n")
                   .arg(fields::textoAgrupado(double(resumen.secciones)), guardados,
                        proceso.descripcion());
    // Communes are listed largest first, by name and code.
    if (!resumen.comunas.isEmpty())
        errores << QStringLiteral("Comunas: %1.\n").arg(textoComunas(resumen.comunas, bd));
    if (const QString tramos = textoTramos(resumen, reloj.hoy()); !tramos.isEmpty())
        errores << QStringLiteral("Tramos: %1.\n").arg(tramos);
    return 0;
}

// Checks the options before the database is opened: the duplicate policy, and when there is an
// output path, whether that path may be written next to the campaign file.
QString comprobarRutas(const Opciones& opciones, const QString& rutaBase) {
    Q_UNUSED(rutaBase); // protected as the process's case database
    if (const QString rechazo = rechazoDuplicados(opciones); !rechazo.isEmpty())
        return rechazo;
    return opciones.salida.isEmpty() ? QString()
                                     : platform::rechazoSalida(opciones.salida, {opciones.archivo});
}

// Writes the blank campaign template to a permitted path; it returns 0 with a confirmation on
// standard output, or 2 with the reason on the error stream.
int escribirPlantillaOrden(const QString& ruta, QTextStream& salida, QTextStream& errores) {
    QString error;
    const std::optional<platform::SalidaPermitida> destino =
        platform::permitirSalida(ruta, {}, &error);
    if (!destino || !escribirPlantilla(*destino, &error)) {
        errores << error << QStringLiteral("\nNo se escribió la plantilla.\n");
        return 2;
    }
    salida << QStringLiteral("Plantilla de campaña escrita en %1.\n")
                  .arg(QDir::toNativeSeparators(ruta));
    return 0;
}

// The command-line help: a fixed text around the survey column names, which are taken from the
// evaluation's list so the help follows the columns.
QString ayuda() {
    // The column names wrapped as a terminal shows them, indented by two.
    QString columnas;
    // Each line starts with one space and every name adds another before it, which gives the
    // two-space indent; a name that would push the line past 90 characters starts a new one.
    QString linea = QStringLiteral(" ");
    for (const QString& nombre : evaluation::nombresColumnasEncuesta()) {
        if (linea.size() + 1 + nombre.size() > 90) {
            columnas += linea + QLatin1Char('\n');
            linea = QStringLiteral(" ");
        }
        linea += QLatin1Char(' ') + nombre;
    }
    columnas += linea + QLatin1Char('\n');
    return QStringLiteral(
               "Archivo de campaña: un libro de Excel (.xlsx; la hoja \"Campaña\" o, si no hay, "
               "la primera)\no texto separado por punto y coma, coma o tabulador (UTF-8, UTF-16 "
               "con marca o\nWindows-1252, como lo guarda Excel en un Windows en español). "
               "\"telpavidu plantilla\"\nescribe una plantilla lista para llenar. La primera "
               "fila nombra las columnas, en\ncualquier orden, con su nombre o con su título "
               "del formulario (sin importar\nmayúsculas ni acentos):\n") +
           columnas +
           QStringLiteral(
               "idOficial es el código de 5 dígitos de la comuna (1101 se lee 01101); las listas "
               "aceptan\nlos textos del formulario; TipoPav es HORMIGÓN o ASFALTO; LocColect es Si "
               "o No. Una\ncolumna repetida, desconocida o faltante se informa, nunca se adivina.\n"
               "La calle, el inicio y el fin son obligatorios, como en el formulario; una medida "
               "imposible\nen una calle urbana se rechaza y una poco usual se avisa (\"Aviso: "
               "línea "
               "N, columna X:\nmotivo\"); los límites están en la ayuda de la ventana.\n"
               "AnoPostulacion y FechaInspeccion (dd-mm-aaaa) son optativas: sin ellas, el año de "
               "--ano\n(o el actual) y el día de la importación; una fecha futura, anterior a "
               "2000 o ilegible\nse rechaza. Un tramo ya "
               "guardado (la misma\ncomuna, calle, calzada, inicio y fin, comparados sin "
               "mayúsculas, acentos ni espacios\nrepetidos) con el mismo año de postulación es un "
               "duplicado: "
               "con --guardar se listan y no\nse guarda nada, salvo --duplicados omitir o "
               "--duplicados reemplazar.\n"
               "Si algo falla se informan los primeros 200 problemas como \"línea N, columna X: "
               "motivo\"\ny no se guarda nada. Se rechaza un archivo de más de 1.048.576 filas, "
               "16.384 campos o\n1.048.576 caracteres en una fila; en un libro, también más de "
               "1.000.000 de textos\ncompartidos, 200.000.000 de caracteres o 512 MB de hoja sin "
               "comprimir (vea la ayuda).\n"
               "\n"
               "Salida: una línea por tramo con el número de línea, los resultados (IndiceGr, C1, "
               "C2, C3,\nP, TMDA, VP, CasoTipo, PolSugerida, ReferidoPol, BNA, BC, TIR, las siete "
               "cantidades,\nPresupuesto, CostosUnitarios) y, con --guardar, idProyecto. Se "
               "escribe aparte y toma\nsu nombre solo completa; si no se puede escribir, no se "
               "guarda nada. No puede ser la\nbase de datos ni el archivo de campaña. Si otro "
               "programa está escribiendo en la base,\nse espera hasta 10 segundos.\n");
}

} // namespace campana
