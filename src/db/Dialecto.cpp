/*
 * Rewrites SQL written for the embedded engine into PostgreSQL, and reads declared names out of
 * schema statements. trocear splits a statement into pieces (words, quoted names, string literals,
 * blanks, comments and single signs) whose texts joined back give the statement unchanged. Every
 * rewrite therefore edits piece texts and concatenates them again. declarados and tablasDeclaradas
 * walk the significant pieces of CREATE and ALTER statements, while booleanas finds 0/1-checked
 * integer columns with one regular expression. traducir combines both: it retypes definitions
 * through tiposPostgres, quotes known names, swaps IFNULL and rowid, turns boolean 0/1 comparisons
 * into FALSE/TRUE and adds NULLS FIRST or LAST to ORDER BY keys.
 */
#include "db/Dialecto.h"

#include "db/Esquema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace db {

namespace {

// texto is the exact source text, quotes included, so joining every piece's texto restores the
// statement.
struct Pieza {
    enum Tipo { Palabra, Citado, Cadena, Blanco, Comentario, Signo };
    Tipo tipo;
    QString texto;
};

// A word starts with a letter or underscore and may go on with digits and $, so C2Efp is one word,
// while C+2Efp only holds together when quoted.
bool empiezaPalabra(QChar c) {
    return c.isLetter() || c == u'_';
}
bool siguePalabra(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

QList<Pieza> trocear(const QString& s) {
    QList<Pieza> r;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto hasta = [&](qsizetype desde, QChar cierre) {
        // A doubled closing character stands for itself inside quotes.
        qsizetype j = desde + 1;
        while (j < n) {
            if (s.at(j) == cierre) {
                // Inside brackets a doubled ] is no escape, and the first ] closes; elsewhere,
                // 'it''s' stays one Cadena piece of seven characters.
                if (j + 1 < n && s.at(j + 1) == cierre && cierre != u']') {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    while (i < n) {
        const QChar c = s.at(i);
        qsizetype fin = i + 1;
        Pieza::Tipo tipo = Pieza::Signo;
        if (c == u'\'') {
            fin = hasta(i, u'\'');
            tipo = Pieza::Cadena;
        } else if (c == u'"' || c == u'`') {
            fin = hasta(i, c);
            tipo = Pieza::Citado;
        } else if (c == u'[') {
            fin = hasta(i, u']');
            tipo = Pieza::Citado;
        } else if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            fin = s.indexOf(u'\n', i);
            fin = fin < 0 ? n : fin;
            tipo = Pieza::Comentario;
        } else if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            fin = s.indexOf(QStringLiteral("*/"), i + 2);
            fin = fin < 0 ? n : fin + 2;
            tipo = Pieza::Comentario;
        } else if (c.isSpace()) {
            while (fin < n && s.at(fin).isSpace())
                ++fin;
            tipo = Pieza::Blanco;
        } else if (empiezaPalabra(c)) {
            while (fin < n && siguePalabra(s.at(fin)))
                ++fin;
            tipo = Pieza::Palabra;
        } else if (c.isDigit()) {
            while (fin < n && (s.at(fin).isLetterOrNumber() || s.at(fin) == u'.'))
                ++fin;
        }
        r.append({tipo, s.mid(i, fin - i)});
        i = fin;
    }
    return r;
}

// Drops the first and last characters. Only a double-quoted name has doubled quotes undone:
// "C+2Efp" becomes C+2Efp, while bracket or backtick contents stay as they are.
QString sinComillas(const QString& citado) {
    QString t = citado.mid(1, citado.size() - 2);
    if (citado.startsWith(u'"'))
        t.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t;
}

// Matches only a Palabra, in any case; a quoted name never matches a keyword.
bool es(const Pieza& p, QLatin1StringView palabra) {
    return p.tipo == Pieza::Palabra && p.texto.compare(palabra, Qt::CaseInsensitive) == 0;
}

// Indexes of the pieces that are not blanks or comments.
QList<qsizetype> significativas(const QList<Pieza>& piezas) {
    QList<qsizetype> r;
    for (qsizetype i = 0; i < piezas.size(); ++i)
        if (piezas.at(i).tipo != Pieza::Blanco && piezas.at(i).tipo != Pieza::Comentario)
            r.append(i);
    return r;
}

QString nombreDe(const Pieza& p) {
    return p.tipo == Pieza::Citado ? sinComillas(p.texto) : p.texto;
}

// Appends what a CREATE or ALTER statement declares: its object name, plus a table's columns, the
// column an ALTER TABLE ... ADD adds, or a view's aliases. Any other statement adds nothing.
void declarados(const QString& sentencia, QStringList* nombres) {
    const QList<Pieza> piezas = trocear(sentencia);
    const QList<qsizetype> s = significativas(piezas);
    // Past the last significant piece this yields an empty Signo, so lookahead beyond the end
    // fails every test instead of reading out of range.
    auto en = [&](qsizetype k) -> const Pieza& {
        static const Pieza vacia{Pieza::Signo, QString()};
        return k < s.size() ? piezas.at(s.at(k)) : vacia;
    };
    auto nombre = [&](qsizetype k) {
        const Pieza& p = en(k);
        if (p.tipo == Pieza::Palabra || p.tipo == Pieza::Citado)
            nombres->append(nombreDe(p));
    };
    qsizetype k = 0;
    if (!es(en(0), QLatin1StringView("CREATE")) && !es(en(0), QLatin1StringView("ALTER")))
        return;
    // CREATE [UNIQUE] TABLE|VIEW|INDEX [IF NOT EXISTS] name
    while (k < s.size() && !es(en(k), QLatin1StringView("TABLE")) &&
           !es(en(k), QLatin1StringView("VIEW")) && !es(en(k), QLatin1StringView("INDEX")))
        ++k;
    const bool tabla = es(en(k), QLatin1StringView("TABLE"));
    const bool alterar = es(en(0), QLatin1StringView("ALTER"));
    ++k;
    // IF NOT EXISTS is three words; skipping them puts k on the name.
    if (es(en(k), QLatin1StringView("IF")))
        k += 3;
    nombre(k);
    ++k;
    if (alterar) {
        // ALTER TABLE t ADD [COLUMN] name
        if (es(en(k), QLatin1StringView("ADD"))) {
            ++k;
            if (es(en(k), QLatin1StringView("COLUMN")))
                ++k;
            nombre(k);
        }
        return;
    }
    // For Tramos this records idTramo, idOficial, CalleCalz, IdentifCalz, InicioTramo, FinTramo
    // and Clave. UNIQUE (idOficial, Clave) starts with a constraint word, and REFERENCES or CHECK
    // parts come after an element's first piece or deeper, so they add nothing.
    if (tabla && en(k).texto == QLatin1String("(")) {
        // Each element of the column list: its first word is the column, unless a constraint.
        int nivel = 0;
        bool inicio = true;
        for (++k; k < s.size(); ++k) {
            const Pieza& p = en(k);
            if (p.texto == QLatin1String("(")) {
                ++nivel;
            } else if (p.texto == QLatin1String(")")) {
                // The ) met at level 0 closes the column list and ends the scan.
                if (nivel-- == 0)
                    break;
            } else if (nivel == 0 && p.texto == QLatin1String(",")) {
                inicio = true;
                continue;
            } else if (inicio && nivel == 0) {
                static const QStringList restricciones{
                    QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                    QStringLiteral("UNIQUE"), QStringLiteral("CHECK"), QStringLiteral("FOREIGN")};
                if (!(p.tipo == Pieza::Palabra &&
                      restricciones.contains(p.texto, Qt::CaseInsensitive)))
                    nombre(k);
            }
            inicio = false;
        }
        return;
    }
    // Views: the names given to their columns (after the AS that begins the view's query).
    for (k += 1; k + 1 < s.size(); ++k)
        if (es(en(k), QLatin1StringView("AS")))
            nombre(k + 1);
}

using Nombres = QHash<QString, QString>; // lower case -> as the schema spells it

// Matches the name (capture 1), INTEGER, an optional NOT NULL (capture 2), DEFAULT 0 or 1 (capture
// 3) and a CHECK on the same name spelled identically (the \1 backreference). LocColect INTEGER
// NOT NULL DEFAULT 0 CHECK (LocColect IN (0, 1)) matches; Ilustrativa, which has no DEFAULT, does
// not.
const QRegularExpression& columnaBooleana() {
    static const QRegularExpression r(
        QStringLiteral("(\\b\\w+|\"[^\"]+\")\\s+INTEGER((?:\\s+NOT\\s+NULL)?)\\s+DEFAULT\\s+([01])"
                       "\\s+CHECK\\s*\\(\\s*\\1\\s+IN\\s*\\(\\s*0\\s*,\\s*1\\s*\\)\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    return r;
}

// Columns the server keeps as booleans, lower case.
QSet<QString> booleanas(const QStringList& esquema) {
    QSet<QString> r;
    for (const QString& sentencia : esquema)
        for (auto it = columnaBooleana().globalMatch(sentencia); it.hasNext();) {
            QString nombre = it.next().captured(1);
            if (nombre.startsWith(u'"'))
                nombre = sinComillas(nombre);
            r.insert(nombre.toLower());
        }
    return r;
}

Nombres indice(const QStringList& nombres) {
    Nombres r;
    for (const QString& n : nombres)
        r.insert(n.toLower(), n);
    return r;
}

// Always double quotes, with inner quotes doubled: a"b becomes "a""b".
QString citar(const QString& nombre) {
    return QLatin1Char('"') + QString(nombre).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Column types of the embedded engine written as the server's.
QString tiposPostgres(const QString& sentencia) {
    const QRegularExpression& booleano = columnaBooleana();
    QString r;
    qsizetype desde = 0;
    for (auto it = booleano.globalMatch(sentencia); it.hasNext();) {
        const auto m = it.next();
        r += sentencia.mid(desde, m.capturedStart() - desde);
        r += m.captured(1) + QStringLiteral(" BOOLEAN") + m.captured(2) +
             (m.captured(3) == QLatin1String("1") ? QStringLiteral(" DEFAULT TRUE")
                                                  : QStringLiteral(" DEFAULT FALSE"));
        desde = m.capturedEnd();
    }
    r += sentencia.mid(desde);

    QList<Pieza> piezas = trocear(r);
    const QList<qsizetype> s = significativas(piezas);
    auto quitar = [&](qsizetype i) {
        piezas[i].texto.clear();
        if (i > 0 && piezas.at(i - 1).tipo == Pieza::Blanco)
            piezas[i - 1].texto.clear();
    };
    for (qsizetype k = 0; k < s.size(); ++k) {
        Pieza& p = piezas[s.at(k)];
        auto sigue = [&](qsizetype d, QLatin1StringView palabra) {
            return k + d < s.size() && es(piezas.at(s.at(k + d)), palabra);
        };
        // Tested before the plain INTEGER case. The result is BIGINT GENERATED BY DEFAULT AS
        // IDENTITY PRIMARY KEY, with AUTOINCREMENT and its blank cleared and k moved past KEY.
        if (es(p, QLatin1StringView("INTEGER")) && sigue(1, QLatin1StringView("PRIMARY")) &&
            sigue(2, QLatin1StringView("KEY")) && sigue(3, QLatin1StringView("AUTOINCREMENT"))) {
            p.texto = QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY");
            quitar(s.at(k + 3));
            k += 3;
        } else if (es(p, QLatin1StringView("INTEGER"))) {
            p.texto = QStringLiteral("BIGINT");
        } else if (es(p, QLatin1StringView("REAL"))) {
            p.texto = QStringLiteral("DOUBLE PRECISION");
        } else if (es(p, QLatin1StringView("BLOB"))) {
            p.texto = QStringLiteral("BYTEA");
        } else if (es(p, QLatin1StringView("COLLATE")) && sigue(1, QLatin1StringView("NOCASE"))) {
            quitar(s.at(k + 1));
            quitar(s.at(k));
            ++k;
        }
    }
    QString salida;
    for (const Pieza& p : piezas)
        salida += p.texto;
    return salida;
}

// Only the first 12 characters, upper-cased with whitespace collapsed, decide whether types are
// rewritten; CREATE INDEX, CREATE VIEW and queries skip tiposPostgres.
QString traducir(const QString& sentencia, const Nombres& nombres, const QSet<QString>& logicas) {
    const QString inicio = sentencia.trimmed().left(12).toUpper().simplified();
    const bool definicion = inicio.startsWith(QLatin1String("CREATE TABLE")) ||
                            inicio.startsWith(QLatin1String("ALTER TABLE"));
    QList<Pieza> piezas = trocear(definicion ? tiposPostgres(sentencia) : sentencia);

    for (qsizetype i = 0; i < piezas.size(); ++i) {
        Pieza& p = piezas[i];
        // A call is a word followed at once by (; with a blank between, as in Regiones (Codigo),
        // the word is treated as a name.
        const bool llamada = i + 1 < piezas.size() && piezas.at(i + 1).texto == QLatin1String("(");
        if (p.tipo == Pieza::Palabra && llamada) {
            // A function, never one of the schema's names.
            if (p.texto.compare(QLatin1String("IFNULL"), Qt::CaseInsensitive) == 0)
                p.texto = QStringLiteral("COALESCE");
            continue;
        }
        if (p.tipo != Pieza::Palabra && p.tipo != Pieza::Citado)
            continue;
        const QString clave = nombreDe(p).toLower();
        if (p.tipo == Pieza::Palabra && clave == QLatin1String("rowid")) {
            // The nearest the server has to the file's row order.
            p.texto = QStringLiteral("ctid");
            continue;
        }
        // Known names take their schema spelling in double quotes: informacionterreno or
        // [InformacionTerreno] becomes "InformacionTerreno". Unknown names quoted with ` or [ ]
        // are re-quoted with double quotes, and unknown plain words such as keywords and aliases
        // stay as written.
        const auto it = nombres.constFind(clave);
        if (it != nombres.constEnd())
            p.texto = citar(*it);
        else if (p.tipo == Pieza::Citado && !p.texto.startsWith(u'"'))
            p.texto = citar(nombreDe(p));
        // Only a boolean column on the left of = or a two-piece operator starting with < or !,
        // followed by a literal 0 or 1, changes: InclProgram = 1 becomes "InclProgram" = TRUE.
        // Blanks and comments between pieces are skipped, and a literal on the left or a parameter
        // is left alone.
        if (!logicas.contains(clave))
            continue;
        // A boolean compared with 0 or 1: the server compares booleans with TRUE and FALSE.
        qsizetype j = i + 1;
        auto saltar = [&] {
            while (j < piezas.size() &&
                   (piezas.at(j).tipo == Pieza::Blanco || piezas.at(j).tipo == Pieza::Comentario))
                ++j;
        };
        saltar();
        if (j >= piezas.size())
            continue;
        QString op = piezas.at(j).texto;
        if ((op == QLatin1String("<") || op == QLatin1String("!")) && j + 1 < piezas.size() &&
            (piezas.at(j + 1).texto == QLatin1String(">") ||
             piezas.at(j + 1).texto == QLatin1String("=")))
            ++j;
        else if (op != QLatin1String("="))
            continue;
        ++j;
        saltar();
        if (j < piezas.size() &&
            (piezas.at(j).texto == QLatin1String("0") || piezas.at(j).texto == QLatin1String("1")))
            piezas[j].texto = piezas.at(j).texto == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                       : QStringLiteral("FALSE");
    }

    // ORDER BY: the embedded engine sorts nulls as the smallest values, the server as the largest.
    const QList<qsizetype> s = significativas(piezas);
    // At level 0 each key ends at a comma, and the clause ends at an enclosing ), ;, LIMIT,
    // OFFSET, UNION, FOR or the end. The key's last significant piece gets NULLS LAST after DESC
    // and NULLS FIRST otherwise, unless the key already says NULLS: ORDER BY a DESC, b becomes
    // ORDER BY a DESC NULLS LAST, b NULLS FIRST.
    for (qsizetype k = 0; k + 1 < s.size(); ++k) {
        if (!es(piezas.at(s.at(k)), QLatin1StringView("ORDER")) ||
            !es(piezas.at(s.at(k + 1)), QLatin1StringView("BY")))
            continue;
        int nivel = 0;
        bool desc = false;
        bool conNulos = false;
        qsizetype ultima = -1;
        auto cerrar = [&] {
            if (ultima >= 0 && !conNulos)
                piezas[ultima].texto +=
                    desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
            desc = conNulos = false;
            ultima = -1;
        };
        for (k += 2; k < s.size(); ++k) {
            const Pieza& p = piezas.at(s.at(k));
            if (p.texto == QLatin1String("(")) {
                ++nivel;
            } else if (p.texto == QLatin1String(")")) {
                if (nivel-- == 0)
                    break;
            } else if (nivel == 0 &&
                       (p.texto == QLatin1String(";") || es(p, QLatin1StringView("LIMIT")) ||
                        es(p, QLatin1StringView("OFFSET")) || es(p, QLatin1StringView("UNION")) ||
                        es(p, QLatin1StringView("FOR")))) {
                break;
            } else if (nivel == 0 && p.texto == QLatin1String(",")) {
                cerrar();
                continue;
            }
            if (nivel == 0 && es(p, QLatin1StringView("DESC")))
                desc = true;
            if (nivel == 0 && es(p, QLatin1StringView("NULLS")))
                conNulos = true;
            ultima = s.at(k);
        }
        cerrar();
        // Steps back one so the outer loop resumes at the piece that ended the clause; a
        // subquery's ORDER BY stops at its closing parenthesis, and scanning goes on from there.
        --k;
    }

    QString salida;
    for (const Pieza& p : piezas)
        salida += p.texto;
    return salida;
}

} // namespace

// Names stay in declaration order, and removeDuplicates keeps the first occurrence, so Codigo from
// Regiones and Provincias appears once.
QStringList nombresDeclarados(const QStringList& esquema) {
    QStringList r;
    for (const QString& sentencia : esquema)
        declarados(sentencia, &r);
    r.removeDuplicates();
    return r;
}

// Takes only statements whose first two significant pieces are CREATE TABLE. The name is the third
// piece, or the sixth after IF NOT EXISTS, and the order of esquema gives copiarBase its delete
// and copy order.
QStringList tablasDeclaradas(const QStringList& esquema) {
    QStringList r;
    for (const QString& sentencia : esquema) {
        const QList<Pieza> piezas = trocear(sentencia);
        const QList<qsizetype> s = significativas(piezas);
        if (s.size() < 3 || !es(piezas.at(s.at(0)), QLatin1StringView("CREATE")) ||
            !es(piezas.at(s.at(1)), QLatin1StringView("TABLE")))
            continue;
        const qsizetype k = es(piezas.at(s.at(2)), QLatin1StringView("IF")) ? 5 : 2;
        if (k < s.size())
            r.append(nombreDe(piezas.at(s.at(k))));
    }
    return r;
}

QString sqlPostgres(const QString& sentencia, const QStringList& esquema) {
    return traducir(sentencia, indice(nombresDeclarados(esquema)), booleanas(esquema));
}

// The name index and boolean set for the program's schema are built on the first call and reused
// afterwards.
QString sqlPostgres(const QString& sentencia) {
    static const Nombres nombres = indice(nombresDeclarados(sentenciasEsquema()));
    static const QSet<QString> logicas = booleanas(sentenciasEsquema());
    return traducir(sentencia, nombres, logicas);
}

} // namespace db
