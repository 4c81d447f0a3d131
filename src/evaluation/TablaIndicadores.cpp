/*
 * Reads an economic indicator table from a workbook or a text file, checks it row by row, and
 * replaces IndicesModificados with it. OrigenIndicadores records where the table came from, and it
 * is replaced in the same transaction after an automatic backup. A read gathers problems without
 * touching the database, and an import goes ahead only when the read had none and, unless the rows
 * match the shipped seed, a source is given. The table in use can also be exported as xlsx or
 * semicolon CSV. ordenIndicadores drives import and export from the command line and maps their
 * outcomes to exit statuses.
 */
#include "evaluation/TablaIndicadores.h"

#include "db/Consulta.h"
#include "db/Respaldo.h"
#include "evaluation/Calculos.h"
#include "evaluation/Huellas.h"
#include "evaluation/Resultado.h"
#include "fields/TextoNumero.h"
#include "formats/Csv.h"
#include "formats/LectorTabla.h"
#include "formats/LibroXlsx.h"
#include "formats/ListaProblemas.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace evaluation {

namespace {

// Exit statuses of the command line.
constexpr int kBien = 0;
// The table or its source was refused; the database did not change.
constexpr int kRechazada = 1;
// The command could not be carried out: unknown action, unwritable output, or a failed read,
// backup or write.
constexpr int kNoPuede = 2;

// The first five Col values: a file lacking any of these columns is refused before its rows are
// read.
constexpr int kObligatorias = 5; // NomPolitica .. BC, TIR

// Logical order, with the required columns first so a loop up to kObligatorias covers them;
// kOrdenGuardado maps each to its stored position.
enum Col {
    kNomPolitica,
    kIdCasoTipico,
    kBna,
    kBc,
    kTir,
    kIdenticoCT,
    kAnoPolitica,
    kMejBna,
    kMejBc,
    kMejTir,
    kTotal
};

// Position of each Col in the stored order of columnasIndicadores().
constexpr int kOrdenGuardado[kTotal] = {0, 1, 4, 5, 6, 2, 3, 7, 8, 9};

// Read as a form field reads a number (any decimals, a leading minus).
std::optional<double> leerNumero(const QString& texto, QString* motivo) {
    // Any failure leaves a reason in motivo, and callers show that reason when no value comes
    // back. A decimal point gets its own message, because comma decimals are expected.
    const fields::LecturaNumero l = fields::leer(texto, fields::kNumeroLibre);
    if (l.falla == fields::FallaNumero::PuntoDecimal)
        *motivo = QStringLiteral("«%1» usa punto decimal; escriba los decimales con coma")
                      .arg(formatos::citar(texto));
    else if (l.falla != fields::FallaNumero::Ninguna)
        *motivo = QStringLiteral("«%1» no es un número").arg(formatos::citar(texto));
    return l.valor;
}

// Full SHA-256 of the file's bytes, 64 hex characters, unlike the shortened fingerprints. Empty
// when the file cannot be opened.
QString hashArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

QVariant numeroONulo(const std::optional<double>& v) {
    // A null QVariant typed as Double, so the bound parameter inserts SQL NULL for an absent
    // value.
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

QString textoNumero(const QVariant& v) {
    const std::optional<double> n = db::numero(v);
    // Absent numbers export as an empty field.
    return n ? fields::textoPlano(*n) : QString();
}

} // namespace

// Only the first OrigenIndicadores row is read. With no row but a good query, the error names the
// missing record; otherwise it is the driver's error.
bool leerOrigenIndicadores(const QSqlDatabase& bd, OrigenIndicadores* origen, QString* error) {
    db::Consulta q(bd, QStringLiteral("SELECT Archivo, Sha256, Filas, Importada, Ilustrativa,"
                                      " Fuente FROM OrigenIndicadores"));
    if (q.ejecutar() && q.siguiente()) {
        origen->archivo = q.valor(0).toString();
        origen->sha256 = q.valor(1).toString();
        origen->filas = q.valor(2).toInt();
        origen->importada = QDateTime::fromString(q.valor(3).toString(), Qt::ISODate);
        origen->ilustrativa = q.valor(4).toInt() != 0;
        origen->fuente = q.valor(5).toString();
        return true;
    }
    *error =
        q.ok() ? QStringLiteral("no está registrado el origen de los indicadores.") : q.error();
    return false;
}

QString textoOrigen(const OrigenIndicadores& origen) {
    // An illustrative table gets the warning whatever else was recorded.
    if (origen.ilustrativa)
        return QStringLiteral("Indicadores ilustrativos: no usar en una postulación real");
    // A null or invalid import time formats as an empty date.
    const QString fecha = origen.importada.toString(QStringLiteral("dd-MM-yyyy"));
    // A table imported before its source was asked for is not called official: nobody said so.
    if (origen.fuente.isEmpty())
        return QStringLiteral("Indicadores: tabla importada el %1 (archivo %2), sin fuente "
                              "registrada")
            .arg(fecha, origen.archivo);
    return QStringLiteral("Indicadores: %1 (importada el %2, archivo %3)")
        .arg(origen.fuente, fecha, origen.archivo);
}

// Never fails: a missing origin becomes part of the text.
QString textoOrigenIndicadores(const QSqlDatabase& bd) {
    OrigenIndicadores o;
    QString error;
    if (leerOrigenIndicadores(bd, &o, &error))
        return textoOrigen(o);
    return QStringLiteral("Indicadores: origen desconocido (%1)").arg(error);
}

// The keys keep the order in which they were first formed, which is also the order of the
// missing-case messages.
const QStringList& clavesCasoTipico() {
    // Built by the evaluation's own rule from a P in each condition class and a failure total
    // on each side of its bound, so the list follows any change of the classes.
    static const QStringList claves = [] {
        QStringList c;
        for (bool hormigon : {true, false})
            for (quint8 tmda = 1; tmda <= 4; ++tmda)
                for (quint8 vp = 1; vp <= 3; ++vp)
                    for (float p : {0.0f, 1.5f, 2.0f, 2.5f, 3.0f})
                        for (float fallas : {0.0f, 15.0f}) {
                            // The loops form 240 combinations, and many give the same key; only
                            // the first of each is kept.
                            const QString k = ArmarCasoTipo(hormigon, tmda, vp, p, fallas);
                            if (!c.contains(k))
                                c << k;
                        }
        return c;
    }();
    return claves;
}

const QStringList& politicas() {
    // The order here fixes the order of the coverage messages and of the policies listed in a
    // refusal.
    static const QStringList p{kPoliticaBasica, kPoliticaIntermedia, kPoliticaRepavimentacion};
    return p;
}

const QStringList& columnasIndicadores() {
    // The stored order: import writes in it, export heads its columns with it, and kOrdenGuardado
    // points into it.
    static const QStringList c{QStringLiteral("NomPolitica"), QStringLiteral("idCasoTipico"),
                               QStringLiteral("IdenticoCT"),  QStringLiteral("AnoPolitica"),
                               QStringLiteral("BNA"),         QStringLiteral("BC"),
                               QStringLiteral("TIR"),         QStringLiteral("MejBNA"),
                               QStringLiteral("MejBC"),       QStringLiteral("MejTIR")};
    return c;
}

// Read-only: it fills problems, rows, file hash and the illustrative flag, and sets error only
// when the file itself cannot be read or the table is too long.
LecturaIndicadores leerTablaIndicadores(const QString& ruta) {
    LecturaIndicadores r;
    formatos::LectorTabla lector;
    if (!lector.abrir(ruta)) {
        r.error = lector.error();
        return r;
    }
    // Hashed before validation, so an accepted table records the digest of the exact file read.
    r.sha256 = hashArchivo(ruta);
    // Problems name a row in a workbook and a line in a text file.
    const QString unidad = lector.esLibro() ? QStringLiteral("fila") : QStringLiteral("línea");
    formatos::ListaProblemas<QString> problemas;
    // The reason is built only for the problems that are kept.
    const auto problema = [&](qint64 n, const QString& columna, const auto& motivo) {
        if (problemas.lleno()) {
            problemas.contar();
            return;
        }
        problemas.agregar(columna.isEmpty()
                              ? QStringLiteral("%1 %2: %3").arg(unidad).arg(n).arg(motivo())
                              : QStringLiteral("%1 %2, columna %3: %4")
                                    .arg(unidad)
                                    .arg(n)
                                    .arg(columna, motivo()));
    };
    // Copies the kept lines and the full count into the result before returning it.
    const auto terminar = [&] {
        r.problemas = problemas.lineas();
        r.totalProblemas = problemas.total();
        return r;
    };

    formatos::FilaTabla fila;
    // The first row is the header. With no row at all, an empty reader error means an empty file.
    if (!lector.siguiente(fila)) {
        r.error =
            lector.error().isEmpty() ? QStringLiteral("el archivo está vacío.") : lector.error();
        return r;
    }
    // Where each column is in the file; -1 when absent.
    int posicion[kTotal];
    std::fill(std::begin(posicion), std::end(posicion), -1);
    // Names are matched through claveComparacion, so spellings it treats as equal match the same
    // column. A repeated header is reported, and its last position is the one kept.
    for (const formatos::CeldasFila::Celda& celda : fila.celdas.presentes()) {
        const qsizetype i = celda.posicion;
        const QString clave = formatos::claveComparacion(celda.texto);
        for (int c = 0; c < kTotal; ++c) {
            const QString& nombre = columnasIndicadores().at(kOrdenGuardado[c]);
            if (clave != formatos::claveComparacion(nombre))
                continue;
            if (posicion[c] >= 0)
                problema(fila.numero, nombre,
                         [] { return QStringLiteral("la columna aparece dos veces"); });
            posicion[c] = int(i);
        }
    }
    // TIR must exist as a column, though a row may leave it empty.
    for (int c = 0; c < kObligatorias; ++c)
        if (posicion[c] < 0)
            problema(fila.numero, {}, [c] {
                return QStringLiteral("falta la columna %1")
                    .arg(columnasIndicadores().at(kOrdenGuardado[c]));
            });
    // A faulty header stops here: reading data under wrong positions would only add noise.
    if (!problemas.vacio())
        return terminar();

    // Maps each normalised spelling to the canonical policy text, so what is stored is always one
    // of the three politicas().
    QHash<QString, QString> politicaPorClave;
    for (const QString& p : politicas())
        politicaPorClave.insert(formatos::claveComparacion(p), p);
    // Set form of the valid four-character keys, for the per-row check.
    const QSet<QString> claves(clavesCasoTipico().begin(), clavesCasoTipico().end());
    QHash<QString, qint64> vistas; // idCasoTipico + policy -> line
    QSet<QString> cubiertas;       // key + policy

    while (lector.siguiente(fila)) {
        const auto celda = [&](Col c) {
            // An absent optional column reads as an empty cell.
            return posicion[c] < 0 ? QString() : fila.celdas.value(posicion[c]).trimmed();
        };
        const auto nombre = [](Col c) { return columnasIndicadores().at(kOrdenGuardado[c]); };
        // A row the reader could not split is reported with the reader's own reason and nothing
        // else.
        if (!fila.defecto.isEmpty()) {
            problema(fila.numero, {}, [&] { return fila.defecto; });
            continue;
        }
        FilaIndicadores f;
        bool bien = true;
        // A cell far longer than any policy name is not one: not worth normalising.
        const QString politica = celda(kNomPolitica);
        // A cell over 64 characters is left unmatched, so it falls into the not-a-policy problem
        // below.
        if (politica.size() <= 64)
            f.nomPolitica = politicaPorClave.value(formatos::claveComparacion(politica));
        if (f.nomPolitica.isEmpty()) {
            problema(fila.numero, nombre(kNomPolitica), [&] {
                return QStringLiteral("«%1» no es una política (%2)")
                    .arg(formatos::citar(politica), politicas().join(QStringLiteral(", ")));
            });
            bien = false;
        }
        f.idCasoTipico = celda(kIdCasoTipico);
        // Needs at least five characters, and the first four must be a key the evaluation forms.
        // Example: a valid key followed by one policy-reference character passes, and the key
        // alone fails.
        if (f.idCasoTipico.size() < 5 || !claves.contains(f.idCasoTipico.left(4))) {
            problema(fila.numero, nombre(kIdCasoTipico), [&] {
                return f.idCasoTipico.isEmpty()
                           ? QStringLiteral("falta el valor")
                           : QStringLiteral("«%1» no es un caso tipo que la evaluación forme "
                                            "seguido de la referencia de política")
                                 .arg(formatos::citar(f.idCasoTipico));
            });
            bien = false;
        }
        // BNA and BC are required in every row: an empty cell is a problem, not a null.
        for (Col c : {kBna, kBc}) {
            QString motivo;
            const QString texto = celda(c);
            const std::optional<double> v =
                texto.isEmpty() ? std::nullopt : leerNumero(texto, &motivo);
            if (!v) {
                problema(fila.numero, nombre(c), [&] {
                    return texto.isEmpty() ? QStringLiteral("falta el valor") : motivo;
                });
                bien = false;
            } else {
                (c == kBna ? f.bna : f.bc) = *v;
            }
        }
        // These may be empty and then stay absent. A non-empty cell must be a number.
        for (Col c : {kTir, kMejBna, kMejBc, kMejTir}) {
            const QString texto = celda(c);
            if (texto.isEmpty())
                continue;
            QString motivo;
            const std::optional<double> v = leerNumero(texto, &motivo);
            if (!v) {
                problema(fila.numero, nombre(c), [&] { return motivo; });
                bien = false;
            }
            (c == kTir ? f.tir : c == kMejBna ? f.mejBna : c == kMejBc ? f.mejBc : f.mejTir) = v;
        }
        f.identicoCT = celda(kIdenticoCT);
        f.anoPolitica = celda(kAnoPolitica);
        // Rows with any problem are neither kept nor counted as covering their case, so a bad row
        // also shows up as a missing case.
        if (!bien)
            continue;
        // The tab keeps the id and the policy apart, so distinct pairs cannot join into one text.
        const QString par = f.idCasoTipico + QLatin1Char('\t') + f.nomPolitica;
        // Same full id and policy as an earlier row; the message gives that row's number.
        if (vistas.contains(par)) {
            problema(fila.numero, {}, [&] {
                return QStringLiteral("repite el caso tipo %1 con la política %2 (%3 %4)")
                    .arg(f.idCasoTipico, f.nomPolitica, unidad)
                    .arg(vistas.value(par));
            });
            continue;
        }
        // The limit is checked before adding, so at most kMaximoFilasIndicadores rows are kept;
        // passing it ends the read as an error, not a problem.
        if (r.filas.size() >= kMaximoFilasIndicadores) {
            r.error = QStringLiteral("la tabla tiene más de %1 filas; el máximo es %1 (una tabla "
                                     "completa tiene %2)")
                          .arg(formatos::cantidad(kMaximoFilasIndicadores))
                          .arg(clavesCasoTipico().size() * politicas().size());
            return r;
        }
        vistas.insert(par, fila.numero);
        // Coverage uses only the four-character key, so rows differing only in the fifth character
        // all cover the same case.
        cubiertas.insert(f.idCasoTipico.left(4) + QLatin1Char('\t') + f.nomPolitica);
        r.filas << f;
    }
    // A reader error after the header abandons the table even if the rows so far were good.
    if (!lector.error().isEmpty()) {
        r.error = lector.error();
        return r;
    }
    // Each key with each policy must be covered; every gap is a problem, and the read counts them
    // once the list is full.
    for (const QString& clave : clavesCasoTipico())
        for (const QString& p : politicas())
            if (!cubiertas.contains(clave + QLatin1Char('\t') + p)) {
                if (problemas.lleno())
                    problemas.contar();
                else
                    problemas.agregar(
                        QStringLiteral("falta el caso tipo %1 con la política %2").arg(clave, p));
            }
    // Only a table without problems whose rows hash like the seed's is illustrative. A seed that
    // could not be read gives an empty text, which never matches.
    r.ilustrativa =
        problemas.vacio() && huellaIndicadores(r.filas) == huellaIndicadoresIlustrativos();
    return terminar();
}

QString rechazoFuente(const QString& fuente) {
    constexpr qsizetype kLargoFuente = 200;
    // Surrounding spaces do not count toward the 200-character limit.
    const QString f = fuente.trimmed();
    if (f.isEmpty())
        return QStringLiteral("La tabla no es la ilustrativa que trae el programa: indique de "
                              "dónde proviene (por ejemplo «Resolución Exenta N° 123 de "
                              "2026»); no se importó y la base de datos no cambió.");
    if (f.size() > kLargoFuente)
        return QStringLiteral("La fuente de la tabla tiene %1 caracteres; el máximo es %2. No se "
                              "importó y la base de datos no cambió.")
            .arg(f.size())
            .arg(kLargoFuente);
    // A source with a line break or any other control character is refused.
    for (const QChar c : f)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("La fuente de la tabla tiene saltos de línea o caracteres de "
                                  "control. No se importó y la base de datos no cambió.");
    // Empty means the source is acceptable.
    return {};
}

ImportacionIndicadores importarIndicadores(const QString& ruta, const QString& fuente,
                                           const QDateTime& momento, const QSqlDatabase& bd) {
    // Reads the file and imports in one step.
    return importarIndicadores(leerTablaIndicadores(ruta), ruta, fuente, momento, bd);
}

// Each refusal returns before the backup, so the database changes only after a read with no
// problems and an acceptable source.
ImportacionIndicadores importarIndicadores(LecturaIndicadores lectura, const QString& ruta,
                                           const QString& fuente, const QDateTime& momento,
                                           const QSqlDatabase& bd) {
    ImportacionIndicadores r;
    if (!lectura.error.isEmpty()) {
        r.error = QStringLiteral("No se pudo leer «%1»: %2")
                      .arg(QDir::toNativeSeparators(ruta), lectura.error);
        return r;
    }
    r.problemas = std::move(lectura.problemas);
    r.totalProblemas = lectura.totalProblemas;
    // Any problem, even one, refuses the whole table.
    if (!r.problemas.isEmpty())
        return r;
    // The shipped table stays illustrative whatever it is called; any other needs its source.
    r.ilustrativa = lectura.ilustrativa;
    if (!r.ilustrativa)
        r.rechazo = rechazoFuente(fuente);
    if (!r.rechazo.isEmpty())
        return r;

    // A backup is made before anything is written; if it fails, the import stops with its error
    // and respaldo as the backup step left it.
    if (!db::respaldoAutomatico(bd, QStringLiteral("importar-indicadores"), momento, &r.respaldo,
                                &r.error))
        return r;

    // Every failure after the transaction begins goes through here and returns the partly filled
    // result with this message.
    const auto fallo = [&r](const QString& motivo) {
        r.error = QStringLiteral("No se pudo reemplazar la tabla de indicadores; no cambió "
                                 "nada: %1")
                      .arg(motivo);
        return r;
    };
    db::Transaccion t(bd);
    if (!t.iniciada())
        return fallo(t.error());
    QString error;
    // The old rows are removed first, and the new rows are added inside the same transaction.
    if (!db::ejecutar(bd, QStringLiteral("DELETE FROM IndicesModificados"), {}, &error))
        return fallo(error);
    {
        db::Consulta q(bd, QStringLiteral("INSERT INTO IndicesModificados (NomPolitica,"
                                          " idCasoTipico, IdenticoCT, AnoPolitica, BNA, BC, TIR,"
                                          " MejBNA, MejBC, MejTIR)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // One prepared statement serves all rows, and the first failed insert abandons the import.
        for (const FilaIndicadores& f : std::as_const(lectura.filas))
            if (!q.ejecutar({f.nomPolitica, f.idCasoTipico, f.identicoCT, f.anoPolitica, f.bna,
                             f.bc, numeroONulo(f.tir), numeroONulo(f.mejBna), numeroONulo(f.mejBc),
                             numeroONulo(f.mejTir)}))
                return fallo(q.error());
    }
    // The origin row is replaced rather than added, so leerOrigenIndicadores always reads the
    // latest. An illustrative table stores a null Fuente.
    if (!db::ejecutar(bd, QStringLiteral("DELETE FROM OrigenIndicadores"), {}, &error) ||
        !db::ejecutar(
            bd,
            QStringLiteral("INSERT INTO OrigenIndicadores (Archivo, Sha256, Filas,"
                           " Importada, Ilustrativa, Fuente) VALUES (?, ?, ?, ?, ?, ?)"),
            {QFileInfo(ruta).fileName(), lectura.sha256, int(lectura.filas.size()),
             momento.toString(Qt::ISODate), r.ilustrativa ? 1 : 0,
             r.ilustrativa ? QVariant(QMetaType(QMetaType::QString)) : QVariant(fuente.trimmed())},
            &error))
        return fallo(error);
    if (!t.confirmar())
        return fallo(t.error());
    // The row count is set only after commit, so a non-zero count means the new table is in place.
    r.filas = int(lectura.filas.size());
    return r;
}

bool exportarIndicadores(const platform::SalidaPermitida& salida, const QSqlDatabase& bd,
                         QString* error) {
    // The output path was already cleared by platform::permitirSalida in the command-line path.
    const QString& ruta = salida.ruta();
    const QStringList& columnas = columnasIndicadores();
    QList<QVariantList> filas;
    {
        db::Consulta q(bd, QStringLiteral("SELECT NomPolitica, idCasoTipico, IdenticoCT,"
                                          " AnoPolitica, BNA, BC, TIR, MejBNA, MejBC, MejTIR"
                                          " FROM IndicesModificados"
                                          " ORDER BY idCasoTipico, NomPolitica"));
        if (q.ejecutar())
            while (q.siguiente()) {
                QVariantList v;
                for (int i = 0; i < columnas.size(); ++i)
                    v << q.valor(i);
                filas << v;
            }
        if (!q.ok()) {
            *error = QStringLiteral("No se pudo leer la tabla de indicadores: %1").arg(q.error());
            return false;
        }
    }
    // Indices 4 to 9 in columnasIndicadores() are BNA, BC, TIR and the three Mej columns.
    const auto esNumero = [](int i) { return i >= 4; };

    // The extension alone chooses the format; any other path is written as CSV.
    if (ruta.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        formatos::LibroXlsx libro;
        const int hoja = libro.agregarHoja(QStringLiteral("Indicadores"));
        for (int i = 0; i < columnas.size(); ++i) {
            // The first column, NomPolitica, is widened to 20; the others get 13.
            libro.columna(hoja, i + 1, i == 0 ? 20 : 13,
                          esNumero(i) ? formatos::LibroXlsx::Estilo::Decimal
                                      : formatos::LibroXlsx::Estilo::Texto);
            libro.texto(hoja, {1, i + 1}, columnas.at(i), formatos::LibroXlsx::Estilo::Encabezado);
        }
        for (qsizetype f = 0; f < filas.size(); ++f)
            for (int i = 0; i < columnas.size(); ++i) {
                const QVariant& v = filas.at(f).at(i);
                // Row 1 holds the headers, so table row f goes to sheet row f + 2.
                const formatos::Celda celda{int(f) + 2, i + 1};
                // A null number leaves its cell empty rather than writing zero.
                if (!esNumero(i))
                    libro.texto(hoja, celda, v.toString(), formatos::LibroXlsx::Estilo::Texto);
                else if (const std::optional<double> n = db::numero(v))
                    libro.numero(hoja, celda, *n, formatos::LibroXlsx::Estilo::Decimal);
            }
        // Freezes the sheet at row 2, the first data row, so the header stays in view.
        libro.inmovilizarHasta(hoja, 2);
        return libro.guardarComo(salida, error);
    }

    // As a Spanish spreadsheet on Windows saves it, with the byte-order mark that makes it read
    // the accents as UTF-8.
    formatos::TextoCsv texto({u';', true, true});
    texto.fila(columnas);
    for (const QVariantList& f : std::as_const(filas)) {
        QStringList campos;
        for (int i = 0; i < columnas.size(); ++i)
            campos << (esNumero(i) ? textoNumero(f.at(i)) : f.at(i).toString());
        texto.fila(campos);
    }
    return platform::escribirArchivo(salida, texto.bytes(), error);
}

// Returns kBien, kRechazada or kNoPuede. Messages go to salida on success and to errores
// otherwise.
int ordenIndicadores(const QString& accion, const QString& archivo, const QString& fuente,
                     const platform::Reloj& reloj, QTextStream& salida, QTextStream& errores,
                     const QSqlDatabase& bd) {
    // Export needs no source, and the origin text is appended so the file can be traced to the
    // table that produced it.
    if (accion == QLatin1String("exportar")) {
        QString error;
        const std::optional<platform::SalidaPermitida> destino =
            platform::permitirSalida(archivo, {}, &error);
        if (!destino || !exportarIndicadores(*destino, bd, &error)) {
            errores << error << '\n';
            return kNoPuede;
        }
        salida << QStringLiteral("Tabla de indicadores escrita en %1 (%2).\n")
                      .arg(QDir::toNativeSeparators(archivo), textoOrigenIndicadores(bd));
        return kBien;
    }
    // Only importar and exportar are accepted; anything else is kNoPuede.
    if (accion != QLatin1String("importar")) {
        errores
            << QStringLiteral("Acción desconocida: %1 (use importar o exportar).\n").arg(accion);
        return kNoPuede;
    }
    // The clock's time is used both for the backup and as the recorded import time.
    const ImportacionIndicadores r = importarIndicadores(archivo, fuente, reloj.ahora(), bd);
    // Problems come before the source check: a table with problems is refused whatever source was
    // given.
    if (!r.problemas.isEmpty()) {
        errores << QStringLiteral("La tabla de «%1» no se importó; la base de datos no cambió. "
                                  "Problemas:\n")
                       .arg(QDir::toNativeSeparators(archivo));
        for (const QString& p : r.problemas)
            errores << p << '\n';
        return kRechazada;
    }
    // A hint on the command-line option is added only when no source was given at all.
    if (!r.rechazo.isEmpty()) {
        errores << r.rechazo
                << (fuente.trimmed().isEmpty() ? QStringLiteral(" Use --fuente \"Resolución … de "
                                                                "…\".\n")
                                               : QStringLiteral("\n"));
        return kRechazada;
    }
    if (!r.error.isEmpty()) {
        errores << r.error << '\n';
        return kNoPuede;
    }
    salida << QStringLiteral("Tabla de indicadores importada: %1 filas. Respaldo previo: %2\n%3\n")
                  .arg(r.filas)
                  .arg(QDir::toNativeSeparators(r.respaldo), textoOrigenIndicadores(bd));
    // The seed is recorded without a source, so a given one is reported as ignored.
    if (r.ilustrativa && !fuente.trimmed().isEmpty())
        salida << QStringLiteral("Es la tabla ilustrativa que trae el programa: la fuente "
                                 "indicada no se registró.\n");
    return kBien;
}

} // namespace evaluation
