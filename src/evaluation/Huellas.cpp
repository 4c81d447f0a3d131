/*
 * Turns the unit-cost set and the indicator table into short fingerprints, so a stored project can
 * tell whether either has changed. Each value is first written as canonical text, with doubles at
 * 17 significant digits and absent numbers as empty fields. Fields are joined by a control
 * character, and the text is hashed with SHA-256 cut to 16 bytes. Indicator rows are sorted before
 * hashing, so the same rows give the same fingerprint whether they come from a file being
 * imported, from the shipped seed or from the database.
 */
#include "evaluation/Huellas.h"

#include "db/Consulta.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace evaluation {

namespace {

// 128 bits of SHA-256 in hexadecimal: short to store beside every project, and no two tables
// or cost sets a user will ever have share one.
QString resumir(const QString& texto) {
    // The 16 bytes become 32 hex characters, so a fingerprint is never empty; callers use an empty
    // text to mean a failed reading.
    return QString::fromLatin1(
        QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).left(16).toHex());
}

// A number exactly as held, so the same stored double always gives the same text; none is empty.
QString exacto(const std::optional<double>& v) {
    // 17 significant digits give back the same double, so a change in the last bit of a stored
    // value changes the fingerprint.
    return v ? QString::number(*v, 'g', 17) : QString();
}

// A control character rather than a comma or space, so ordinary punctuation inside a policy name
// or case id is not read as a field boundary.
const QChar kSeparador(0x1f);

// The ten fields are in a fixed order, and the seed, the import and the database reading all pass
// them in it.
QString filaCanonica(const QString& politica, const QString& caso, const QString& identico,
                     const QString& ano, const std::optional<double>& bna,
                     const std::optional<double>& bc, const std::optional<double>& tir,
                     const std::optional<double>& mejBna, const std::optional<double>& mejBc,
                     const std::optional<double>& mejTir) {
    return QStringList{politica,   caso,        identico,       ano,           exacto(bna),
                       exacto(bc), exacto(tir), exacto(mejBna), exacto(mejBc), exacto(mejTir)}
        .join(kSeparador);
}

QString huellaDeFilas(QStringList filas) {
    // Rows read as B then A and rows read as A then B join into the same text.
    std::sort(filas.begin(), filas.end());
    return resumir(filas.join(QLatin1Char('\n')));
}

} // namespace

QString huellaCostos(const QString& clave, const CostosUnitarios& costos) {
    // The key goes in upper case, so keys that differ only in case give one fingerprint.
    QStringList partes{clave.toUpper()};
    for (const auto c : costos)
        partes << exacto(double(c));
    return resumir(partes.join(kSeparador));
}

QString huellaIndicadores(const QList<FilaIndicadores>& filas) {
    QStringList canonicas;
    canonicas.reserve(filas.size());
    for (const FilaIndicadores& f : filas)
        canonicas << filaCanonica(f.nomPolitica, f.idCasoTipico, f.identicoCT, f.anoPolitica, f.bna,
                                  f.bc, f.tir, f.mejBna, f.mejBc, f.mejTir);
    return huellaDeFilas(std::move(canonicas));
}

QString huellaIndicadoresIlustrativos() {
    // The seed as the new database loads it: a header, then NomPolitica, idCasoTipico,
    // IdenticoCT, AnoPolitica, BNA, BC, TIR separated by commas; empty numbers are null.
    static const QString huella = [] {
        QFile f(QStringLiteral(":/semilla/IndicesModificados.csv"));
        // If the resource cannot be opened, the empty text is kept for the whole process, and no
        // 32-character table fingerprint can equal it.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        const auto numero = [](const QString& t) {
            return t.isEmpty() ? std::nullopt : std::optional<double>(t.toDouble());
        };
        QTextStream in(&f);
        // Skips the header line.
        in.readLine();
        QStringList canonicas;
        while (!in.atEnd()) {
            const QString linea = in.readLine();
            if (linea.isEmpty())
                continue;
            const QStringList c = linea.split(QLatin1Char(','));
            // Missing trailing cells read as empty, and the seed has no Mej columns, so those
            // three are always hashed as absent.
            canonicas << filaCanonica(c.value(0), c.value(1), c.value(2), c.value(3),
                                      numero(c.value(4)), numero(c.value(5)), numero(c.value(6)),
                                      std::nullopt, std::nullopt, std::nullopt);
        }
        return huellaDeFilas(std::move(canonicas));
    }();
    return huella;
}

QString huellaTablaIndicadores(const QSqlDatabase& bd, QString* error) {
    db::Consulta q(bd, QStringLiteral("SELECT NomPolitica, idCasoTipico, IdenticoCT, AnoPolitica,"
                                      " BNA, BC, TIR, MejBNA, MejBC, MejTIR"
                                      " FROM IndicesModificados"));
    QStringList canonicas;
    if (q.ejecutar())
        while (q.siguiente())
            canonicas << filaCanonica(q.valor(0).toString(), q.valor(1).toString(),
                                      q.valor(2).toString(), q.valor(3).toString(),
                                      db::numero(q.valor(4)), db::numero(q.valor(5)),
                                      db::numero(q.valor(6)), db::numero(q.valor(7)),
                                      db::numero(q.valor(8)), db::numero(q.valor(9)));
    // An error while executing or while stepping through the rows gives no fingerprint, never one
    // of a partial table.
    if (!q.ok()) {
        *error = q.error();
        return {};
    }
    return huellaDeFilas(std::move(canonicas));
}

} // namespace evaluation
